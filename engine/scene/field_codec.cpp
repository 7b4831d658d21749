#include "engine/scene/field_codec.h"

#include <cstdlib>
#include <cstring>

#include "engine/scene/component.h"
#include "engine/scene/detail/json_in_access.h"

namespace engine::codec {
namespace {

namespace dom = simdjson::dom;

bool Expect(bool ok, std::string& error, const char* what, const JsonIn& in) {
  if (!ok) error = std::string("expected ") + what + ", found " + in.KindName();
  return ok;
}

bool IsObject(const JsonIn& in) { return JsonInAccess::Get(in).type() == dom::element_type::OBJECT; }

// Reads a list of exactly `n` (or, with `optionalLast`, n - 1) numbers, in
// one walk over the list; `count` says how many there were.
bool ReadNumbers(const JsonIn& in, float* out, size_t n, bool optionalLast, const char* what, std::string& error,
                 size_t* count = nullptr) {
  dom::array list;
  if (JsonInAccess::Get(in).get_array().get(list) != simdjson::SUCCESS) return Expect(false, error, what, in);
  size_t got = 0;
  for (dom::element e : list) {
    double d;
    if (got == n || e.get_double().get(d) != simdjson::SUCCESS) return Expect(false, error, what, in);  // any number
    out[got++] = static_cast<float>(d);
  }
  if (!(got == n || (optionalLast && got == n - 1))) return Expect(false, error, what, in);
  if (count) *count = got;
  return true;
}

// {"x": 1, "y": 2, ...} as designers may also write vectors.
bool ReadNamed(const JsonIn& in, float* out, const char* names, size_t n, const char* what, std::string& error) {
  if (in.kind() != JsonIn::Kind::Object) return Expect(false, error, what, in);
  for (size_t i = 0; i < n; ++i) {
    JsonIn v;
    double d;
    if (!in.Member(std::string_view(&names[i], 1), v) || !v.GetDouble(d)) return Expect(false, error, what, in);
    out[i] = static_cast<float>(d);
  }
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool ReadBool(bool& v, const JsonIn& in, std::string& error) {
  if (in.GetBool(v)) return true;
  int64_t n;
  if (in.GetInt(n) && (n == 0 || n == 1)) {
    v = n == 1;
    return true;
  }
  return Expect(false, error, "true or false", in);
}

bool ReadInt(int64_t& v, const JsonIn& in, std::string& error) {
  if (in.GetInt(v)) {
    if (v < INT32_MIN || v > INT32_MAX) {
      error = "the integer " + std::to_string(v) + " is out of range";
      return false;
    }
    return true;
  }
  return Expect(false, error, "an integer", in);
}

bool ReadFloat(double& v, const JsonIn& in, std::string& error) { return Expect(in.GetDouble(v), error, "a number", in); }

bool ReadString(std::string& v, const JsonIn& in, std::string& error) {
  std::string_view s;
  if (!in.GetString(s)) return Expect(false, error, "a string", in);
  v.assign(s);
  return true;
}

bool ReadVec2(Vec2& v, const JsonIn& in, std::string& error) {
  float f[2];
  if (IsObject(in) ? !ReadNamed(in, f, "xy", 2, "[x, y]", error) : !ReadNumbers(in, f, 2, false, "[x, y]", error))
    return false;
  v = {f[0], f[1]};
  return true;
}

bool ReadVec3(Vec3& v, const JsonIn& in, std::string& error) {
  float f[3];
  if (IsObject(in) ? !ReadNamed(in, f, "xyz", 3, "[x, y, z]", error)
                   : !ReadNumbers(in, f, 3, false, "[x, y, z]", error))
    return false;
  v = {f[0], f[1], f[2]};
  return true;
}

bool ReadVec4(Vec4& v, const JsonIn& in, std::string& error) {
  float f[4];
  if (!ReadNumbers(in, f, 4, false, "[x, y, z, w]", error)) return false;
  v = {f[0], f[1], f[2], f[3]};
  return true;
}

bool ReadQuat(Quat& v, const JsonIn& in, std::string& error) {
  // Three numbers are Euler angles in degrees; four are a quaternion.
  float f[4];
  size_t got;
  if (!ReadNumbers(in, f, 4, true, "Euler angles [x, y, z] or a quaternion [x, y, z, w]", error, &got)) return false;
  v = got == 3 ? Quat::Euler(f[0], f[1], f[2]) : Quat{f[0], f[1], f[2], f[3]}.normalized();
  return true;
}

bool ReadColor(Color& v, const JsonIn& in, std::string& error) {
  std::string_view s;
  if (JsonInAccess::Get(in).get_string().get(s) == simdjson::SUCCESS) {
    // "#RRGGBB" or "#RRGGBBAA"
    if (!s.empty() && s.front() == '#') s.remove_prefix(1);
    if (s.size() != 6 && s.size() != 8) return Expect(false, error, "a colour \"#RRGGBB\" or \"#RRGGBBAA\"", in);
    float c[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < s.size() / 2; ++i) {
      int hi = HexDigit(s[2 * i]), lo = HexDigit(s[2 * i + 1]);
      if (hi < 0 || lo < 0) return Expect(false, error, "a colour \"#RRGGBB\" or \"#RRGGBBAA\"", in);
      c[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    v = {c[0], c[1], c[2], c[3]};
    return true;
  }
  float f[4] = {1, 1, 1, 1};
  size_t got;
  if (!ReadNumbers(in, f, 4, true, "a colour [r, g, b] or [r, g, b, a]", error, &got)) return false;
  v = {f[0], f[1], f[2], got == 4 ? f[3] : 1.0f};
  return true;
}

bool ReadBounds(Bounds& v, const JsonIn& in, std::string& error) {
  // One pass over the keys, taking the first of each as a look-up by name would.
  dom::object members;
  const dom::element* center = nullptr;
  const dom::element* extents = nullptr;
  dom::element found[2];
  if (JsonInAccess::Get(in).get_object().get(members) == simdjson::SUCCESS) {
    for (auto member : members) {
      const std::string_view key = member.key;
      if (!center && key.size() == 6 && std::memcmp(key.data(), "center", 6) == 0) {
        found[0] = member.value;
        center = &found[0];
      } else if (!extents && key.size() == 7 && std::memcmp(key.data(), "extents", 7) == 0) {
        found[1] = member.value;
        extents = &found[1];
      }
    }
  }
  if (!center || !extents) return Expect(false, error, "{\"center\": [x, y, z], \"extents\": [x, y, z]}", in);
  return ReadVec3(v.center, JsonInAccess::Make(*center), error) &&
         ReadVec3(v.extents, JsonInAccess::Make(*extents), error);
}

bool ReadRefId(int64_t& id, const JsonIn& in, std::string& error) {
  if (JsonInAccess::Get(in).is_null()) {
    id = 0;
    return true;
  }
  if (!in.GetInt(id) || id < 0) return Expect(false, error, "an object id (or null)", in);
  return true;
}

bool ReadReference(const JsonIn& in, LoadContext& ctx, std::string& error, LoadContext::Assign assign) {
  if (!IsObject(in)) {
    int64_t id;
    if (!ReadRefId(id, in, error)) return false;
    if (id != 0) ctx.pending.push_back({id, ctx.where, std::move(assign)});
    return true;
  }
  JsonIn slot, instance, inner;
  if (in.Member("slot", slot)) {
    std::string_view name;
    if (!slot.GetString(name) || name.empty()) return Expect(false, error, "{\"slot\": \"name\"}", in);
    GameObject* standIn = ctx.slot ? ctx.slot(name) : nullptr;
    if (!standIn) {
      error = "a slot (\"" + std::string(name) + "\") is for templates only";
      return false;
    }
    return assign(standIn, nullptr, error);
  }
  int64_t id = 0, innerId = 0;
  if (!in.Member("in", instance) || !in.Member("id", inner) || !instance.GetInt(id) || !inner.GetInt(innerId) ||
      id <= 0 || innerId <= 0)
    return Expect(false, error, "an object id, {\"in\": id, \"id\": id} or null", in);
  ctx.pending.push_back({id, ctx.where, std::move(assign), innerId});
  return true;
}

void RemapObject(ObjectRef& ref, const RefRemap& remap) {
  auto it = remap.objects.find(RefRemap::Key(ref.id()));
  if (it != remap.objects.end()) ref = ObjectRef(it->second);
}

HandleId RemapComponent(HandleId id, const RefRemap& remap) {
  auto it = remap.components.find(RefRemap::Key(id));
  return it != remap.components.end() ? it->second : id;
}

}  // namespace engine::codec
