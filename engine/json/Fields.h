#pragma once

// Declares the serialised fields of a record, in declaration order, for the engine's
// JSON utility (JsonUtility) and the asset loader:
//
//   struct CemeraPositionData {
//     CarHeights HeightKey = CarHeights::Low;
//     float Distance = 0;
//     float Height = 0;
//     TARN_FIELDS(HeightKey, Distance, Height)
//   };
//
// A field is visited as v("HeightKey", self.HeightKey). Put TARN_FIELDS in a public
// section: the utility calls it from outside the record. Records may also define
// OnBeforeSerialize() and OnAfterDeserialize(); the utility calls them.

#define TARN_PARENS ()
#define TARN_EXPAND(...) TARN_EXPAND4(TARN_EXPAND4(TARN_EXPAND4(TARN_EXPAND4(__VA_ARGS__))))
#define TARN_EXPAND4(...) TARN_EXPAND3(TARN_EXPAND3(TARN_EXPAND3(TARN_EXPAND3(__VA_ARGS__))))
#define TARN_EXPAND3(...) TARN_EXPAND2(TARN_EXPAND2(TARN_EXPAND2(TARN_EXPAND2(__VA_ARGS__))))
#define TARN_EXPAND2(...) TARN_EXPAND1(TARN_EXPAND1(TARN_EXPAND1(TARN_EXPAND1(__VA_ARGS__))))
#define TARN_EXPAND1(...) __VA_ARGS__
#define TARN_FOR_EACH(macro, ...) __VA_OPT__(TARN_EXPAND(TARN_FOR_EACH_HELPER(macro, __VA_ARGS__)))
#define TARN_FOR_EACH_HELPER(macro, a1, ...) \
  macro(a1) __VA_OPT__(TARN_FOR_EACH_AGAIN TARN_PARENS(macro, __VA_ARGS__))
#define TARN_FOR_EACH_AGAIN() TARN_FOR_EACH_HELPER

#define TARN_VISIT_FIELD(f) tarn_v_(#f, tarn_self_.f);

#define TARN_FIELDS(...)                                                      \
  using TarnIsRecord = void;                                                  \
  template <class TarnSelf_, class TarnVisitor_>                              \
  static void TarnVisitFields(TarnSelf_& tarn_self_, TarnVisitor_& tarn_v_) { \
    TARN_FOR_EACH(TARN_VISIT_FIELD, __VA_ARGS__)                              \
  }

namespace tarn::engine {

// A type declared with TARN_FIELDS.
template <class T>
concept SerializableRecord = requires {
  typename T::TarnIsRecord;
};

}  // namespace tarn::engine
