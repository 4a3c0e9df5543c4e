// Arbitrary bytes as a preferences file: loading never crashes, and whatever loads
// writes back to text that loads to the same values and the same text.
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/prefs/PreferenceStore.h"

using tarn::engine::PreferenceStore;

namespace {

bool Same(const PreferenceStore::Value& a, const PreferenceStore::Value& b) {
  // Equal alternatives are required first, so std::get<float>(b) below cannot throw once a holds a
  // float.
  if (a.index() != b.index()) return false;
  // Floats compare by their bits: a NaN matches the same NaN, which == would deny, while 0.0 and
  // -0.0 count as different.
  if (const float* f = std::get_if<float>(&a))
    return std::bit_cast<std::uint32_t>(*f) == std::bit_cast<std::uint32_t>(std::get<float>(b));
  return a == b;
}

[[noreturn]] void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "prefs_loader_fuzz: %s\n%s\n", what, detail.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  std::vector<std::string> problems;
  // Problems found in this first load are tolerated; only the text written from its result must
  // load with none.
  const auto loaded = PreferenceStore::ParseFile(text, &error, &problems);
  if (!loaded) {
    if (error.empty()) Fail("a refused file gave no reason", std::string(text));
    return 0;
  }

  const std::string saved = PreferenceStore::Serialize(*loaded);
  std::vector<std::string> again;
  const auto reloaded = PreferenceStore::ParseFile(saved, &error, &again);
  if (!reloaded) Fail("saved text does not load", saved + "\n" + error);
  if (!again.empty()) Fail("saved text has malformed members", saved + "\n" + again.front());
  // Must precede the loop, which tests only a against its end: with fewer reloaded entries, b
  // would run past its own. Walking in step also requires both to iterate in the same key order.
  if (reloaded->size() != loaded->size()) Fail("key count changed", saved);
  for (auto a = loaded->begin(), b = reloaded->begin(); a != loaded->end(); ++a, ++b)
    if (a->first != b->first || !Same(a->second, b->second)) Fail("value changed", a->first);
  if (PreferenceStore::Serialize(*reloaded) != saved) Fail("text changed on the second save", saved);

  // Whatever a file holds, the store's own setters accept it.
  PreferenceStore store;
  // All entries go into one store, so each setter runs with the earlier entries already present.
  for (const auto& [key, value] : *loaded) {
    const bool ok = std::visit(
        [&, &key = key](const auto& v) {
          using V = std::decay_t<decltype(v)>;
          // Picks the setter by the held type; whatever is neither int nor float goes to
          // SetString.
          if constexpr (std::is_same_v<V, int>)
            return store.SetInt(key, v);
          else if constexpr (std::is_same_v<V, float>)
            return store.SetFloat(key, v);
          else
            return store.SetString(key, v);
        },
        value);
    if (!ok) Fail("a loaded value is refused by its setter", key);
  }
  return 0;
}
