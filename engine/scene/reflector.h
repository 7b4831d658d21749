// The writing side of reflection (reflection.h): the Reflector that a
// type's Reflect() fills in, the fields it makes and the field codecs they
// read with. Only the .cpp files that describe types, the scene loader and
// the data-file readers include this; headers include reflection.h.
//
// Records read from data files (record_file.h) may also say what a file
// must give: `.Field("at", &Step::at).Required().Range(0, kNoLimit)`.
#pragma once

#include <concepts>
#include <cstddef>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/scene/field_codec.h"
#include "engine/scene/reflection.h"

namespace engine {

namespace detail {

// What the `void*` of a field or action call points at: the Component for
// component types (the world and the loader pass a Component*, which need
// not be where the derived object starts), the record itself otherwise.
template <class C>
C* Self(void* object) {
  if constexpr (std::is_base_of_v<Component, C>) return static_cast<C*>(static_cast<Component*>(object));
  else return static_cast<C*>(object);
}
template <class C>
const C* Self(const void* object) {
  if constexpr (std::is_base_of_v<Component, C>) return static_cast<const C*>(static_cast<const Component*>(object));
  else return static_cast<const C*>(object);
}

template <class C, class M>
class MemberField final : public FieldInfo {
 public:
  MemberField(std::string name, M C::*member) : FieldInfo(std::move(name)), member_(member) {}
  bool Read(void* object, const JsonIn& in, LoadContext& ctx, std::string& error) const override {
    M& field = Self<C>(object)->*member_;
    // A value that does not fit leaves the whole field as it was (a list or
    // record may have been half read), with none of it waiting to be resolved.
    M saved = field;
    const size_t pending = ctx.pending.size();
    if (FieldCodec<M>::Read(field, in, ctx, error)) return true;
    field = std::move(saved);
    ctx.pending.erase(ctx.pending.begin() + static_cast<std::ptrdiff_t>(pending), ctx.pending.end());
    return false;
  }
  void Copy(const void* from, void* to) const override { Self<C>(to)->*member_ = Self<C>(from)->*member_; }
  void Remap(void* object, const RefRemap& remap) const override {
    FieldCodec<M>::Remap(Self<C>(object)->*member_, remap);
  }

 private:
  M C::*member_;
};

template <class A>
constexpr ArgKind ArgKindOf() {
  using D = std::remove_cvref_t<A>;
  if constexpr (std::is_same_v<D, int>) return ArgKind::Int;
  else if constexpr (std::is_same_v<D, float>) return ArgKind::Float;
  else if constexpr (std::is_same_v<D, bool>) return ArgKind::Bool;
  else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>) return ArgKind::String;
  else static_assert(sizeof(A) == 0, "actions take nothing, an int, a float, a bool or a string");
}

template <class A>
decltype(auto) ArgAs(const ActionArg& arg) {
  using D = std::remove_cvref_t<A>;
  if constexpr (std::is_same_v<D, std::string_view>) return std::string_view(std::get<std::string>(arg));
  else return std::get<D>(arg);
}

}  // namespace detail

template <class T>
class Reflector {
 public:
  explicit Reflector(TypeInfo& info) : info_(info) {}

  // Fields and actions of a reflected base class are found through this type.
  template <class B>
  Reflector& Base() {
    static_assert(std::is_base_of_v<B, T>);
    info_.base_ = &TypeInfo::Of<B>();
    return *this;
  }

  template <class M>
  Reflector& Field(const char* name, M T::*member) {
    info_.fields_.push_back(std::make_unique<detail::MemberField<T, M>>(name, member));
    return *this;
  }

  // Limits of the field declared last, checked where data files are read.
  Reflector& Required() {
    info_.fields_.back()->required_ = true;
    return *this;
  }
  Reflector& Range(double min, double max) {
    FieldInfo& f = *info_.fields_.back();
    f.ranged_ = true;
    f.min_ = min;
    f.max_ = max;
    return *this;
  }
  Reflector& NotEmpty() {
    info_.fields_.back()->notEmpty_ = true;
    return *this;
  }

  template <class C>
  Reflector& Action(const char* name, void (C::*method)()) {
    static_assert(std::is_base_of_v<C, T>);
    info_.actions_.push_back(
        {name, ArgKind::None, [method](void* o, const ActionArg&) { (detail::Self<T>(o)->*method)(); }});
    return *this;
  }

  template <class C, class A>
  Reflector& Action(const char* name, void (C::*method)(A)) {
    static_assert(std::is_base_of_v<C, T>);
    info_.actions_.push_back({name, detail::ArgKindOf<A>(), [method](void* o, const ActionArg& arg) {
                                (detail::Self<T>(o)->*method)(detail::ArgAs<A>(arg));
                              }});
    return *this;
  }

 private:
  TypeInfo& info_;
};

namespace detail {
template <class T>
constexpr uint32_t HookMaskOf();
template <class T>
std::unique_ptr<Component> CreateComponent();
}  // namespace detail

template <class T>
const TypeInfo& TypeInfo::Of() {
  static const TypeInfo* info = [] {
    auto* made = new TypeInfo();  // lives for the whole run, like the type itself
    made->name_ = T::kTypeName;
    Reflector<T> r(*made);
    T::Reflect(r);
    if constexpr (std::is_base_of_v<Component, T> && !std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
      made->create_ = &detail::CreateComponent<T>;
      made->hooks_ = detail::HookMaskOf<T>();
    }
    return made;
  }();
  return *info;
}

// Makes TypeInfo::Of<T>() in the .cpp that defines T::Reflect; written at
// file scope, after the type's namespace is closed: KNK_REFLECTED(game::Rotate).
#define KNK_REFLECTED(T) template const ::engine::TypeInfo& ::engine::TypeInfo::Of<T>();

// Data files: a record's own fault ("needs \"at\""), spelled at the record.
void SpellRecordError(LoadContext& ctx, const TypeInfo& type, std::string& error);

// A nested record with its own Reflect() reads as a JSON object of its
// fields. One with `bool Validate(std::string& error) const` is checked as a
// whole once its fields are read.
template <ReflectedRecord R>
struct FieldCodec<R> {
  static bool Read(R& value, const JsonIn& in, LoadContext& ctx, std::string& error) {
    if (!ReadRecord(&value, TypeInfo::Of<R>(), in, ctx, error)) return false;
    if constexpr (requires(const R& r, std::string& e) {
                    { r.Validate(e) } -> std::same_as<bool>;
                  }) {
      if (!value.Validate(error)) {
        if (ctx.dataFile) SpellRecordError(ctx, TypeInfo::Of<R>(), error);
        return false;
      }
    }
    return true;
  }
  static void Remap(R& value, const RefRemap& remap) {
    for (const FieldInfo* f : TypeInfo::Of<R>().AllFields()) f->Remap(&value, remap);
  }
};

// Reads a JSON object into the fields of `type` on `object`; unknown names
// are errors. In a data file, also a field given twice, a required field
// left out or a number out of its range.
bool ReadRecord(void* object, const TypeInfo& type, const JsonIn& in, LoadContext& ctx, std::string& error);

}  // namespace engine
