/*
 * Turns JSON values into the engine's field types for the FieldCodec specialisations. Each reader
 * returns false and puts a reason in error when the value does not fit, mostly worded "expected X,
 * found Y", a form that SpellDataError later takes apart for data files. References by id cannot
 * be settled while reading, so they are queued in the LoadContext until the whole file is known.
 * The remap functions serve a later stage, when a template is cloned and its handles must point
 * into the copy.
 */
#include "engine/scene/field_codec.h"

#include <cstdlib>

#include "engine/scene/component.h"
#include "engine/scene/detail/json_in_access.h"

namespace engine::codec {
namespace {

namespace dom = simdjson::dom;

// Returns ok so that a reader can end with it; error is touched only on failure. SpellDataError
// searches for this exact wording, so change the two together.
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
    // The length is tested before the write, so a list that is too long fails at its first extra
    // element instead of running past out.
    if (got == n || e.get_double().get(d) != simdjson::SUCCESS) return Expect(false, error, what, in);  // any number
    out[got++] = static_cast<float>(d);
  }
  // With n = 4 and optionalLast, lists of 3 and 4 numbers pass and a list of 2 fails. On failure
  // out may be partly filled, which is why the callers read into a local array and leave their
  // target untouched.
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
    // Each name is a single character: with "xyz" and i = 1 the member looked up is "y". A missing
    // or non-numeric member fails the whole value, while members with other names are ignored.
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
  // Scenes may write 0 and 1 for a bool; 2 is refused. For data files FieldCodec<bool> turns
  // numbers away before they get here.
  if (in.GetInt(n) && (n == 0 || n == 1)) {
    v = n == 1;
    return true;
  }
  return Expect(false, error, "true or false", in);
}

bool ReadInt(int64_t& v, const JsonIn& in, std::string& error) {
  if (in.GetInt(v)) {
    // The value travels as 64 bits but must fit in 32, so 3000000000 is refused here. v already
    // holds the number by then, so callers must not use it after a failure.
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
  // The view points into the JSON document, so the text is copied to outlive it.
  v.assign(s);
  return true;
}

bool ReadVec2(Vec2& v, const JsonIn& in, std::string& error) {
  float f[2];
  // Whatever is not an object goes to ReadNumbers, which also reports a value that is no list at
  // all.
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
  // Unlike Vec2 and Vec3, this takes only the list form.
  if (!ReadNumbers(in, f, 4, false, "[x, y, z, w]", error)) return false;
  v = {f[0], f[1], f[2], f[3]};
  return true;
}

bool ReadQuat(Quat& v, const JsonIn& in, std::string& error) {
  // Three numbers are Euler angles in degrees; four are a quaternion.
  float f[4];
  size_t got;
  if (!ReadNumbers(in, f, 4, true, "Euler angles [x, y, z] or a quaternion [x, y, z, w]", error, &got)) return false;
  // With three numbers f[3] was never filled, so got must decide before it is read. Four numbers
  // are normalized, so [0, 0, 0, 2] gives the same rotation as [0, 0, 0, 1].
  v = got == 3 ? Quat::Euler(f[0], f[1], f[2]) : Quat{f[0], f[1], f[2], f[3]}.normalized();
  return true;
}

bool ReadColor(Color& v, const JsonIn& in, std::string& error) {
  std::string_view s;
  if (JsonInAccess::Get(in).get_string().get(s) == simdjson::SUCCESS) {
    // "#RRGGBB" or "#RRGGBBAA"
    if (!s.empty() && s.front() == '#') s.remove_prefix(1);
    // The '#' is optional and already removed, so only the digits count; the three-digit short
    // form is refused.
    if (s.size() != 6 && s.size() != 8) return Expect(false, error, "a colour \"#RRGGBB\" or \"#RRGGBBAA\"", in);
    // Six digits fill only the first three entries, so alpha stays 1, fully opaque.
    float c[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < s.size() / 2; ++i) {
      int hi = HexDigit(s[2 * i]), lo = HexDigit(s[2 * i + 1]);
      if (hi < 0 || lo < 0) return Expect(false, error, "a colour \"#RRGGBB\" or \"#RRGGBBAA\"", in);
      // Two digits make one byte, scaled to 0..1: "80" is 8 * 16 + 0 = 128, and 128 / 255 is about
      // 0.502.
      c[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    v = {c[0], c[1], c[2], c[3]};
    return true;
  }
  float f[4] = {1, 1, 1, 1};
  size_t got;
  // Numbers in a list are taken as they stand, neither divided by 255 nor clamped, so full red is
  // [1, 0, 0] and not [255, 0, 0].
  if (!ReadNumbers(in, f, 4, true, "a colour [r, g, b] or [r, g, b, a]", error, &got)) return false;
  v = {f[0], f[1], f[2], got == 4 ? f[3] : 1.0f};
  return true;
}

bool ReadBounds(Bounds& v, const JsonIn& in, std::string& error) {
  JsonIn center, extents;
  if (!in.Member("center", center) || !in.Member("extents", extents))
    return Expect(false, error, "{\"center\": [x, y, z], \"extents\": [x, y, z]}", in);
  return ReadVec3(v.center, center, error) && ReadVec3(v.extents, extents, error);
}

bool ReadRefId(int64_t& id, const JsonIn& in, std::string& error) {
  // Null and 0 both mean no reference; a negative id is an error.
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
    // Only queued, since the id may belong to an object further down the file. Whatever assign
    // writes to must stay in place until then. For id 0 assign is never called, so the caller has
    // to clear the reference beforehand, as the codecs do.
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
  // Both ids must be above zero here: an inner id of 0 in the queue means a plain reference, so it
  // cannot name anything inside a template copy.
  if (!in.Member("in", instance) || !in.Member("id", inner) || !instance.GetInt(id) || !inner.GetInt(innerId) ||
      id <= 0 || innerId <= 0)
    return Expect(false, error, "an object id, {\"in\": id, \"id\": id} or null", in);
  ctx.pending.push_back({id, ctx.where, std::move(assign), innerId});
  return true;
}

void RemapObject(ObjectRef& ref, const RefRemap& remap) {
  // The key joins generation and index: index 5 of generation 2 gives 0x200000005, so a handle
  // from an earlier use of the same index does not match. A reference that is not in the map
  // points outside the clone and is kept as it is.
  auto it = remap.objects.find(RefRemap::Key(ref.id()));
  if (it != remap.objects.end()) ref = ObjectRef(it->second);
}

HandleId RemapComponent(HandleId id, const RefRemap& remap) {
  auto it = remap.components.find(RefRemap::Key(id));
  return it != remap.components.end() ? it->second : id;
}

// The opening quote is also how SpellDataError tells a field's key from a list step in the path.
// Quotes inside the key are not escaped.
std::string QuotedKey(std::string_view key) {
  std::string out;
  out.reserve(key.size() + 2);
  out += '"';
  out += key;
  out += '"';
  return out;
}

void SpellDataError(LoadContext& ctx, std::string& error, std::string_view subject) {
  // Every enclosing codec may call this as the failure travels outwards. The innermost call comes
  // first, while ctx.path is still complete; the later ones must not add the place again.
  if (ctx.spelled) return;
  ctx.spelled = true;
  std::string reason;
  reason.swap(error);
  constexpr std::string_view kExpected = "expected ", kFound = ", found ";
  if (reason.compare(0, kExpected.size(), kExpected) == 0) {
    // Rewrites "expected a number, found a list" as "must be a number". The search runs from the
    // end because the expected part may hold any text.
    if (const size_t found = reason.rfind(kFound); found != std::string::npos) {
      const std::string what = reason.substr(found + kFound.size());
      std::string rest = "must be " + reason.substr(kExpected.size(), found - kExpected.size());
      // "must be [x, y]" says enough of a list or an object of the wrong shape.
      if (what != "a list" && what != "an object") rest += ", not " + what;
      reason = std::move(rest);
    }
  }
  // These openings read on from a name, as in "from" must be [x, y]; any other reason is a
  // sentence of its own and follows a colon.
  const bool predicate = reason.starts_with("must ") || reason.starts_with("needs ") || reason.starts_with("is ");
  std::string out;
  for (const std::string& step : ctx.path) {
    if (!out.empty()) out += ": ";
    out += step;
  }
  if (predicate) {
    // `"touch" needs "y"`, `"scenes": item 3 must be a string`, `step 1: "step" needs "at"`.
    const bool atKey = !ctx.path.empty() && ctx.path.back().starts_with('"');
    // A path that ends at a key already names what is at fault. Otherwise the subject does: with
    // an empty path and the subject "the file", the result is "the file must be an object".
    if (!atKey && !subject.empty()) {
      if (!out.empty()) out += ": ";
      out += subject;
    }
    if (!out.empty()) out += ' ';
  } else if (!out.empty()) {
    // Here the subject is not used: after the path "step 1" comes "step 1: the integer 3000000000
    // is out of range".
    out += ": ";
  }
  out += reason;
  error = std::move(out);
}

}  // namespace engine::codec
