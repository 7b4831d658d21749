// One static description per reflected type: its designer fields (name,
// member, default) and its named actions (methods taking nothing, an int, a
// float, a bool or a string).
//
// Everything that reaches a component by name goes through this: the scene
// loader fills fields, cloning copies them and remaps references, buttons and
// animation events call actions, messages ("LoadLevel" with an int) and timed
// callbacks ("BlinkObject") find methods here. There is no second registry.
//
// A reflected type declares:
//   static constexpr const char* kTypeName = "Rotate";
//   static void Reflect(engine::Reflector<Rotate>& r) {
//     r.Field("speed", &Rotate::speed).Action("Spin", &Rotate::Spin);
//   }
// A field's default is the value its member initializer gives.
//
// Records read from data files (record_file.h) may also say what a file
// must give: `.Field("at", &Step::at).Required().Range(0, kNoLimit)`.
#pragma once

#include <concepts>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/scene/field_codec.h"

namespace engine {

class Component;

using ActionArg = std::variant<std::monostate, int, float, bool, std::string>;
enum class ArgKind { None, Int, Float, Bool, String };
const char* ArgKindName(ArgKind kind);
std::string DescribeArg(const ActionArg& arg);

class FieldInfo {
 public:
  explicit FieldInfo(std::string name) : name_(std::move(name)) {}
  virtual ~FieldInfo() = default;
  const std::string& name() const { return name_; }
  virtual bool Read(void* object, const JsonIn& in, LoadContext& ctx, std::string& error) const = 0;
  virtual void Copy(const void* from, void* to) const = 0;
  virtual void Remap(void* object, const RefRemap& remap) const = 0;

  // Data files only: a file must give the field; its number must lie in
  // [min, max]; its text must not be empty.
  bool required() const { return required_; }
  // False with a reason ("must be 0 to 31") when `in` breaks a limit.
  bool CheckLimits(const JsonIn& in, std::string& error) const;

 private:
  template <class T>
  friend class Reflector;
  std::string name_;
  bool required_ = false;
  bool ranged_ = false;
  bool notEmpty_ = false;
  double min_ = 0, max_ = 0;
};

struct ActionInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  std::function<void(void* object, const ActionArg& arg)> call;  // the argument already converted
};

// Hooks a component type overrides; the world visits only subscribers.
enum HookBits : uint32_t {
  kHookUpdate = 1u << 0,
  kHookLateUpdate = 1u << 1,
  kHookFixedUpdate = 1u << 2,
  kHookStart = 1u << 3,
};

class TypeInfo {
 public:
  const std::string& name() const { return name_; }
  const TypeInfo* base() const { return base_; }
  bool IsComponent() const { return static_cast<bool>(create_); }
  uint32_t hooks() const { return hooks_; }

  // Searches this type, then its bases.
  const FieldInfo* FindField(std::string_view name) const;
  const ActionInfo* FindAction(std::string_view name) const;
  // Every field of this type and its bases, bases first.
  std::vector<const FieldInfo*> AllFields() const;
  std::vector<const ActionInfo*> AllActions() const;
  bool IsA(const TypeInfo& other) const;

  std::unique_ptr<Component> Create() const;

  // Converts `arg` to what the action takes; false (with a reason) if it can't.
  static bool ConvertArg(ArgKind want, const ActionArg& arg, ActionArg& out, std::string& error);

  template <class T>
  static const TypeInfo& Of();

 private:
  template <class T>
  friend class Reflector;
  std::string name_;
  const TypeInfo* base_ = nullptr;
  std::vector<std::unique_ptr<FieldInfo>> fields_;
  std::vector<ActionInfo> actions_;
  std::function<std::unique_ptr<Component>()> create_;
  uint32_t hooks_ = 0;
};

// Registered component and asset types by name, for the scene loader.
class TypeRegistry {
 public:
  template <class T>
  const TypeInfo& Register() {
    const TypeInfo& info = TypeInfo::Of<T>();
    byName_[info.name()] = &info;
    return info;
  }
  const TypeInfo* Find(std::string_view name) const;
  std::vector<const TypeInfo*> All() const;

 private:
  std::map<std::string, const TypeInfo*, std::less<>> byName_;
};
TypeRegistry& Types();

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
    info_.actions_.push_back({name, ArgKind::None, [method](void* o, const ActionArg&) {
                                (detail::Self<T>(o)->*method)();
                              }});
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
    if constexpr (std::is_base_of_v<Component, T> && !std::is_abstract_v<T> &&
                  std::is_default_constructible_v<T>) {
      made->create_ = &detail::CreateComponent<T>;
      made->hooks_ = detail::HookMaskOf<T>();
    }
    return made;
  }();
  return *info;
}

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
