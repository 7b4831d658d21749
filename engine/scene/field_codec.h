// How designer fields are read from scene files, and how references inside
// them are remapped when a template is cloned.
//
// FieldCodec<T> is specialised per field type: numbers, bools, strings,
// vectors, colours, rotations, enums (plain integers), lists, nested records,
// object and component references (scene-local ids resolved after the whole
// file is read) and resources (paths under the content folder).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/refs.h"

namespace engine {

class Resources;

// Read-only view of one value in a JSON document being loaded. Cheap to copy;
// valid while the document lives.
class JsonIn {
 public:
  enum class Kind { Null, Bool, Int, Double, String, Array, Object };
  JsonIn();
  Kind kind() const;
  bool IsNumber() const { return kind() == Kind::Int || kind() == Kind::Double; }
  bool GetBool(bool& out) const;
  bool GetInt(int64_t& out) const;    // integers, and doubles with no fraction
  bool GetDouble(double& out) const;  // any number
  bool GetString(std::string_view& out) const;
  bool GetStringInto(std::string& out) const {
    std::string_view v;
    if (!GetString(v)) return false;
    out.assign(v);
    return true;
  }
  size_t size() const;                // elements of an array, members of an object
  JsonIn at(size_t index) const;      // array element (walks the array: use ForEachElement for all of them)
  bool Member(std::string_view key, JsonIn& out) const;
  // Calls fn(key, value) for each member of an object, in file order, or
  // fn(value) for each element of an array. A callback that returns bool
  // stops the walk with false, and the walk then returns false.
  template <class F>
  bool ForEachMember(F&& fn) const {
    return EachMember(&CallMember<std::remove_reference_t<F>>, Erase(fn));
  }
  template <class F>
  bool ForEachElement(F&& fn) const {
    return EachElement(&CallElement<std::remove_reference_t<F>>, Erase(fn));
  }
  const char* KindName() const;

 private:
  friend struct JsonInAccess;
  struct Unset {};
  explicit JsonIn(Unset) {}  // storage filled in by JsonInAccess::Make

  // The walks are out of line (they need the parser); the callback goes
  // through a plain function pointer so no call allocates.
  using MemberFn = bool (*)(void* fn, std::string_view key, const JsonIn& value);
  using ElementFn = bool (*)(void* fn, const JsonIn& value);
  bool EachMember(MemberFn call, void* fn) const;
  bool EachElement(ElementFn call, void* fn) const;
  template <class F>
  static void* Erase(F& fn) {
    return const_cast<void*>(static_cast<const void*>(std::addressof(fn)));
  }
  template <class F>
  static bool CallMember(void* fn, std::string_view key, const JsonIn& value) {
    F& f = *static_cast<F*>(fn);
    if constexpr (std::is_void_v<decltype(f(key, value))>) {
      f(key, value);
      return true;
    } else {
      return static_cast<bool>(f(key, value));
    }
  }
  template <class F>
  static bool CallElement(void* fn, const JsonIn& value) {
    F& f = *static_cast<F*>(fn);
    if constexpr (std::is_void_v<decltype(f(value))>) {
      f(value);
      return true;
    } else {
      return static_cast<bool>(f(value));
    }
  }

  alignas(8) unsigned char storage_[16];
};

// The place a load is reading, for messages: "file: object 'X', component
// 'Y', field 'z'". The scene loader describes it with a callback and the
// text is put together only when a message asks for it; other readers
// simply assign the text. A copy (a deferred reference keeps one) describes
// the same place: the scene loader points the copies it keeps at data that
// lasts until they are resolved.
class LoadPlace {
 public:
  using Spell = void (*)(const void* data, std::string& out);
  LoadPlace() = default;
  LoadPlace(std::string text) : text_(std::move(text)) {}  // NOLINT: a place may be given as its text
  LoadPlace& operator=(std::string text) {
    text_ = std::move(text);
    spell_ = nullptr;
    return *this;
  }
  // `data` must outlive every use of this place until it is described again.
  void Describe(Spell spell, const void* data) {
    spell_ = spell;
    data_ = data;
  }
  void Clear() {
    text_.clear();
    spell_ = nullptr;
  }
  const std::string& str() const {
    if (spell_) {
      text_.clear();
      spell_(data_, text_);
      spell_ = nullptr;
    }
    return text_;
  }
  operator const std::string&() const { return str(); }  // NOLINT: reads as its text
  friend std::string operator+(const LoadPlace& place, const char* tail) { return place.str() + tail; }
  friend std::string operator+(const LoadPlace& place, std::string_view tail) {
    std::string out = place.str();
    out += tail;
    return out;
  }
  friend std::string operator+(const LoadPlace& place, const std::string& tail) { return place.str() + tail; }

 private:
  mutable std::string text_;
  mutable Spell spell_ = nullptr;
  const void* data_ = nullptr;
};

// Where a load is and what it still has to resolve.
struct LoadContext {
  // Given the object and the component a reference names (either may be
  // null), stores the reference; returns false with a reason when it does not fit.
  using Assign = std::function<bool(GameObject* object, Component* component, std::string& error)>;
  struct Pending {
    int64_t id;
    LoadPlace where;  // "file: object 'X', component 'Y', field 'z'"
    Assign assign;
    int64_t inner = 0;  // non-zero: the id inside the template copy that `id` is
  };
  std::string file;
  LoadPlace where;  // the current location, for messages
  std::vector<Pending> pending;
  Resources* resources = nullptr;
  // Set while a template is read: the stand-in object of the named slot,
  // which the scene that places the template binds to one of its own objects.
  std::function<GameObject*(std::string_view name)> slot;

  // Data files (record_file.h) rather than scenes: bools are JSON's own
  // true and false, records check the fields they require and the ranges
  // of their numbers, and a fault is spelled once, where it is found, with
  // its path from the file's root: `step 2: "drag": "from" must be [x, y]`.
  bool dataFile = false;
  std::vector<std::string> path;  // `"key"` of a record field, `step 2` or `item 3` of a list
  bool spelled = false;           // the error already names its place
};

// Old handle to new handle, for the objects and components of a clone.
struct RefRemap {
  std::unordered_map<uint64_t, HandleId> objects;
  std::unordered_map<uint64_t, HandleId> components;
  static uint64_t Key(HandleId id) { return (uint64_t{id.generation} << 32) | id.index; }
};

template <class T, class Enable = void>
struct FieldCodec;  // no codec: the type cannot be a designer field

template <class T>
class Reflector;
// A nested record: a type with its own Reflect() (reflector.h reads it).
template <class T>
concept ReflectedRecord = requires(Reflector<T>& r) {
  T::Reflect(r);
};

namespace codec {
bool ReadBool(bool& v, const JsonIn& in, std::string& error);
bool ReadInt(int64_t& v, const JsonIn& in, std::string& error);
bool ReadFloat(double& v, const JsonIn& in, std::string& error);
bool ReadString(std::string& v, const JsonIn& in, std::string& error);
bool ReadVec2(Vec2& v, const JsonIn& in, std::string& error);
bool ReadVec3(Vec3& v, const JsonIn& in, std::string& error);
bool ReadVec4(Vec4& v, const JsonIn& in, std::string& error);
bool ReadQuat(Quat& v, const JsonIn& in, std::string& error);
bool ReadColor(Color& v, const JsonIn& in, std::string& error);
bool ReadBounds(Bounds& v, const JsonIn& in, std::string& error);
bool ReadRefId(int64_t& id, const JsonIn& in, std::string& error);  // null reads as 0: no reference
// A reference as a scene gives it: null, an id of the file, {"in": id, "id":
// inner} (what the template copy with that id holds under its template's own
// id), or in a template {"slot": "name"} (bound by the scene that places it).
// Ids are looked up once the whole file is read; `assign` gets what they name.
bool ReadReference(const JsonIn& in, LoadContext& ctx, std::string& error, LoadContext::Assign assign);
void RemapObject(ObjectRef& ref, const RefRemap& remap);
bool ReadTemplateRef(ObjectRef& ref, std::string_view path, LoadContext& ctx, std::string& error);  // resources.cpp
HandleId RemapComponent(HandleId id, const RefRemap& remap);

// Data files: puts the place of a fault in front of its reason, once. A
// codec's "expected X, found Y" reads "must be X, not Y". `subject` names a
// record whose own fault this is ("the file", "\"step\"") where the path
// does not end at a field's key.
void SpellDataError(LoadContext& ctx, std::string& error, std::string_view subject = {});
std::string QuotedKey(std::string_view key);
}  // namespace codec

// Types that hold no references need no remapping.
struct PlainCodec {
  template <class T>
  static void Remap(T&, const RefRemap&) {}
};

template <>
struct FieldCodec<bool> : PlainCodec {
  static bool Read(bool& v, const JsonIn& in, LoadContext& ctx, std::string& e) {
    if (!ctx.dataFile || in.kind() == JsonIn::Kind::Bool) return codec::ReadBool(v, in, e);
    e = std::string("expected true or false, found ") + in.KindName();  // a data file's 1 is no bool
    return false;
  }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<(std::is_integral_v<T> && !std::is_same_v<T, bool>) || std::is_enum_v<T>>>
    : PlainCodec {
  static bool Read(T& v, const JsonIn& in, LoadContext&, std::string& e) {
    int64_t n;
    if (!codec::ReadInt(n, in, e)) return false;
    v = static_cast<T>(n);
    return true;
  }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> : PlainCodec {
  static bool Read(T& v, const JsonIn& in, LoadContext&, std::string& e) {
    double d;
    if (!codec::ReadFloat(d, in, e)) return false;
    v = static_cast<T>(d);
    return true;
  }
};

template <>
struct FieldCodec<std::string> : PlainCodec {
  static bool Read(std::string& v, const JsonIn& in, LoadContext&, std::string& e) {
    return codec::ReadString(v, in, e);
  }
};

#define KNK_PLAIN_CODEC(Type, Fn)                                                                 \
  template <>                                                                                     \
  struct FieldCodec<Type> : PlainCodec {                                                          \
    static bool Read(Type& v, const JsonIn& in, LoadContext&, std::string& e) { return Fn(v, in, e); } \
  };
KNK_PLAIN_CODEC(Vec2, codec::ReadVec2)
KNK_PLAIN_CODEC(Vec3, codec::ReadVec3)
KNK_PLAIN_CODEC(Vec4, codec::ReadVec4)
KNK_PLAIN_CODEC(Quat, codec::ReadQuat)
KNK_PLAIN_CODEC(Color, codec::ReadColor)
KNK_PLAIN_CODEC(Bounds, codec::ReadBounds)
#undef KNK_PLAIN_CODEC

template <class T>
struct FieldCodec<std::vector<T>> {
  static bool Read(std::vector<T>& v, const JsonIn& in, LoadContext& ctx, std::string& e) {
    if (in.kind() != JsonIn::Kind::Array) {
      e = std::string("expected a list, found ") + in.KindName();
      return false;
    }
    v.clear();
    v.resize(in.size());  // sized once: deferred references point into it
    if (ctx.dataFile) return ReadData(v, in, ctx, e);
    size_t i = 0;
    return in.ForEachElement([&](const JsonIn& element) {
      if (!FieldCodec<T>::Read(v[i], element, ctx, e)) {
        e = "element " + std::to_string(i) + ": " + e;
        return false;
      }
      ++i;
      return true;
    });
  }
  static void Remap(std::vector<T>& v, const RefRemap& remap) {
    for (auto& x : v) FieldCodec<T>::Remap(x, remap);
  }

 private:
  // A list of records stands for its elements in a data file's paths
  // (`step 2`, counted from 1), other lists name theirs (`"scenes": item 3`).
  static bool ReadData(std::vector<T>& v, const JsonIn& in, LoadContext& ctx, std::string& e) {
    constexpr bool kNamed = ReflectedRecord<T>;
    const bool replace = kNamed && !ctx.path.empty();
    const std::string listKey = replace ? ctx.path.back() : std::string();
    if (!replace) ctx.path.emplace_back();
    size_t i = 0;
    const bool ok = in.ForEachElement([&](const JsonIn& element) {
      if constexpr (kNamed) ctx.path.back() = std::string(T::kTypeName) + " " + std::to_string(i + 1);
      else ctx.path.back() = "item " + std::to_string(i + 1);
      if (!FieldCodec<T>::Read(v[i], element, ctx, e)) {
        codec::SpellDataError(ctx, e);
        return false;
      }
      ++i;
      return true;
    });
    if (replace) ctx.path.back() = listKey;
    else ctx.path.pop_back();
    return ok;
  }
};

// A value a data file may leave out: read when it is given.
template <class T>
struct FieldCodec<std::optional<T>> {
  static bool Read(std::optional<T>& v, const JsonIn& in, LoadContext& ctx, std::string& e) {
    if (!v) v.emplace();
    return FieldCodec<T>::Read(*v, in, ctx, e);
  }
  static void Remap(std::optional<T>& v, const RefRemap& remap) {
    if (v) FieldCodec<T>::Remap(*v, remap);
  }
};

// A JSON object of names to values: {"8": "Interactive"}.
template <class T>
struct FieldCodec<std::map<std::string, T>> {
  static bool Read(std::map<std::string, T>& v, const JsonIn& in, LoadContext& ctx, std::string& e) {
    if (in.kind() != JsonIn::Kind::Object) {
      e = std::string("expected an object, found ") + in.KindName();
      return false;
    }
    v.clear();
    return in.ForEachMember([&](std::string_view key, const JsonIn& value) {
      if (ctx.dataFile) ctx.path.push_back(codec::QuotedKey(key));
      bool ok = FieldCodec<T>::Read(v[std::string(key)], value, ctx, e);
      if (ctx.dataFile) {
        if (!ok) codec::SpellDataError(ctx, e);
        ctx.path.pop_back();
      } else if (!ok) {
        e = "key '" + std::string(key) + "': " + e;
      }
      return ok;
    });
  }
  static void Remap(std::map<std::string, T>& v, const RefRemap& remap) {
    for (auto& [key, x] : v) FieldCodec<T>::Remap(x, remap);
  }
};

template <>
struct FieldCodec<ObjectRef> {
  static bool Read(ObjectRef& v, const JsonIn& in, LoadContext& ctx, std::string& e) {
    std::string_view path;
    if (in.GetString(path)) return codec::ReadTemplateRef(v, path, ctx, e);
    v = nullptr;
    return codec::ReadReference(in, ctx, e, [&v](GameObject* o, Component*, std::string& err) {
      if (!o) {
        err = "is not an object";
        return false;
      }
      v = ObjectRef(o);
      return true;
    });
  }
  static void Remap(ObjectRef& v, const RefRemap& remap) { codec::RemapObject(v, remap); }
};

// Defined in world.cpp: the first component of `object` that `match` accepts.
Component* FirstOfKind(GameObject* object, bool (*match)(Component*));
HandleId HandleOfComponent(const Component* component);

// A component reference: the id of a component, or of an object whose first
// component of the field's type is meant.
template <class T>
struct FieldCodec<Ref<T>> {
  static bool Read(Ref<T>& v, const JsonIn& in, LoadContext& ctx, std::string& e) {
    v = nullptr;
    return codec::ReadReference(in, ctx, e, [&v](GameObject* o, Component* c, std::string& err) {
      auto isT = [](Component* x) { return dynamic_cast<T*>(x) != nullptr; };
      Component* found = c ? c : FirstOfKind(o, +isT);
      if (!found || !isT(found)) {
        err = std::string("does not refer to a ") + T::kTypeName;
        return false;
      }
      v = Ref<T>::FromId(HandleOfComponent(found));
      return true;
    });
  }
  static void Remap(Ref<T>& v, const RefRemap& remap) {
    v = Ref<T>::FromId(codec::RemapComponent(v.id(), remap));
  }
};

}  // namespace engine
