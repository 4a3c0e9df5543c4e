#pragma once

// The JSON names a header needs to declare, not define, how its types are read and
// written: a JsonFieldTraits specialisation with out-of-line members, or a function
// taking a parsed value. Its includers pay for nlohmann's forward declarations only;
// the file that defines or calls them includes engine/json/JsonUtility.h.

#include <nlohmann/json_fwd.hpp>

namespace tarn::engine {

using Json = nlohmann::json;

class JsonWriter;

// How one kind of field is written and read (see engine/json/JsonUtility.h).
template <class T>
struct JsonFieldTraits;

}  // namespace tarn::engine
