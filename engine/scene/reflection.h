// One static description per reflected type: its designer fields (name,
// member, default) and its named actions (methods taking nothing, an int, a
// float, a bool or a string).
//
// Everything that reaches a component by name goes through this: the scene
// loader fills fields, cloning copies them and remaps references, buttons and
// animation events call actions, messages ("LoadLevel" with an int) and timed
// callbacks ("BlinkObject") find methods here. There is no second registry.
//
// This header is what a type's declaration needs; the description itself is
// written in the type's .cpp against engine/scene/reflector.h, which brings
// the field codecs with it. A reflected type declares, in its header:
//   static constexpr const char* kTypeName = "Rotate";
//   static void Reflect(engine::Reflector<Rotate>& r);
// and in its .cpp:
//   void Rotate::Reflect(engine::Reflector<Rotate>& r) {
//     r.Field("speed", &Rotate::speed).Action("Spin", &Rotate::Spin);
//   }
//   ...
//   KNK_REFLECTED(game::Rotate)  // after the namespace: makes TypeInfo::Of<Rotate>()
// A field's default is the value its member initializer gives. A type whose
// KNK_REFLECTED line is missing fails to link, naming TypeInfo::Of<the type>.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

class Component;
// The scene loader's side (field_codec.h): a field reads and remaps through these.
class JsonIn;
struct LoadContext;
struct RefRemap;
// Writes a type's description (reflector.h).
template <class T>
class Reflector;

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

  // The description of T, made once on first use. Defined in reflector.h;
  // the .cpp that describes T instantiates it (KNK_REFLECTED).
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

}  // namespace engine
