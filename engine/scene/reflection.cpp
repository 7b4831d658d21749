/*
 * Looks up types, fields and actions by name, converts action arguments, and fills objects from
 * JSON through their field tables. Lookups climb the chain of base types, so inherited members are
 * found as well. ReadRecord is the entry for filling an object and picks one of two readers by
 * ctx.dataFile: the scene reader checks only names and values, while the data reader also enforces
 * limits, duplicates and required fields. Both stop at the first fault, and fields read before it
 * keep their new values.
 */
#include "engine/scene/reflection.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/scene/component.h"
#include "engine/scene/reflector.h"

namespace engine {

const char* ArgKindName(ArgKind kind) {
  switch (kind) {
    case ArgKind::None: return "nothing";
    case ArgKind::Int: return "an int";
    case ArgKind::Float: return "a float";
    case ArgKind::Bool: return "a bool";
    case ArgKind::String: return "a string";
  }
  return "?";
}

std::string DescribeArg(const ActionArg& arg) {
  // The case numbers are positions in the ActionArg variant, so reordering its alternatives means
  // reordering these.
  switch (arg.index()) {
    case 0: return "nothing";
    case 1: return "the int " + std::to_string(std::get<int>(arg));
    case 2: return "the float " + std::to_string(std::get<float>(arg));
    case 3: return std::get<bool>(arg) ? "true" : "false";
    default: return "the string \"" + std::get<std::string>(arg) + "\"";
  }
}

std::unique_ptr<Component> TypeInfo::Create() const { return create_ ? create_() : nullptr; }

// Starts at the most derived type, so a field declared there hides a base field of the same name.
const FieldInfo* TypeInfo::FindField(std::string_view name) const {
  for (const TypeInfo* t = this; t; t = t->base_)
    for (const auto& f : t->fields_)
      if (f->name() == name) return f.get();
  return nullptr;
}

const ActionInfo* TypeInfo::FindAction(std::string_view name) const {
  for (const TypeInfo* t = this; t; t = t->base_)
    for (const auto& a : t->actions_)
      if (a.name == name) return &a;
  return nullptr;
}

// Base fields come first, then this type's own, each in the order it was registered.
std::vector<const FieldInfo*> TypeInfo::AllFields() const {
  std::vector<const FieldInfo*> out;
  if (base_) out = base_->AllFields();
  for (const auto& f : fields_) out.push_back(f.get());
  return out;
}

std::vector<const ActionInfo*> TypeInfo::AllActions() const {
  std::vector<const ActionInfo*> out;
  if (base_) out = base_->AllActions();
  for (const auto& a : actions_) out.push_back(&a);
  return out;
}

bool TypeInfo::IsA(const TypeInfo& other) const {
  for (const TypeInfo* t = this; t; t = t->base_)
    if (t == &other) return true;
  return false;
}

// Converts only where the meaning is plain. Strings are never parsed into numbers, and numbers
// never become strings. On failure out is untouched and error reads like "takes an int, not the
// float 2.500000".
bool TypeInfo::ConvertArg(ArgKind want, const ActionArg& arg, ActionArg& out, std::string& error) {
  auto fail = [&] {
    error = std::string("takes ") + ArgKindName(want) + ", not " + DescribeArg(arg);
    return false;
  };
  switch (want) {
    case ArgKind::None:
      // A message may carry an argument the method ignores, as designers wire them.
      out = std::monostate{};
      return true;
    case ArgKind::Int:
      // A float must be whole and in range: 3.0 becomes 3, 3.5 is refused. The upper bound is
      // exclusive because 2147483648 is one past the largest int, and NaN fails the floor
      // comparison.
      if (auto* i = std::get_if<int>(&arg)) out = *i;
      else if (auto* f = std::get_if<float>(&arg);
               f && std::floor(*f) == *f && *f >= -2147483648.0f && *f < 2147483648.0f)
        out = static_cast<int>(*f);
      else if (auto* b = std::get_if<bool>(&arg)) out = *b ? 1 : 0;
      else return fail();
      return true;
    case ArgKind::Float:
      if (auto* f = std::get_if<float>(&arg)) out = *f;
      else if (auto* i = std::get_if<int>(&arg)) out = static_cast<float>(*i);
      else return fail();
      return true;
    // Any int but 0 is true; floats are refused.
    case ArgKind::Bool:
      if (auto* b = std::get_if<bool>(&arg)) out = *b;
      else if (auto* i = std::get_if<int>(&arg)) out = *i != 0;
      else return fail();
      return true;
    case ArgKind::String:
      if (auto* s = std::get_if<std::string>(&arg)) out = *s;
      else return fail();
      return true;
  }
  return fail();
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::All() const {
  std::vector<const TypeInfo*> out;
  for (const auto& [name, info] : byName_) out.push_back(info);
  return out;
}

// Being a local static, the registry is built on first call, so code that runs during static
// initialisation can already use it.
TypeRegistry& Types() {
  static TypeRegistry registry;
  return registry;
}

namespace {

std::string RangeText(double min, double max) {
  // An infinite maximum means there is no upper limit, so only the lower one is worth naming.
  if (std::isinf(max)) return min == 0 ? "must not be negative" : fmt::format("must be at least {}", min);
  if (min == std::floor(min) && max - min >= 1 && max - min <= 2) {
    if (max - min == 1) return fmt::format("must be {} or {}", min, max);
    return fmt::format("must be {}, {} or {}", min, min + 1, max);
  }
  return fmt::format("must be {} to {}", min, max);
}

bool ReadSceneRecord(void* object, const TypeInfo& type, const JsonIn& in, LoadContext& ctx, std::string& error) {
  bool ok = true;
  in.ForEachMember([&](std::string_view key, const JsonIn& value) {
    // This callback returns nothing and so can't stop the walk; the flag skips the remaining
    // members and keeps the first error.
    if (!ok) return;
    const FieldInfo* f = type.FindField(key);
    if (!f) {
      error = type.name() + " has no field '" + std::string(key) + "'";
      ok = false;
      return;
    }
    std::string inner;
    if (!f->Read(object, value, ctx, inner)) {
      error = "field '" + std::string(key) + "': " + inner;
      ok = false;
    }
  });
  return ok;
}

// The first fault ends the read, spelled where it is found.
bool ReadDataRecord(void* object, const TypeInfo& type, const JsonIn& in, LoadContext& ctx, std::string& error) {
  // Holds the fields seen so far, to catch a key given twice here and a required one left out
  // below.
  std::vector<const FieldInfo*> given;
  const bool ok = in.ForEachMember([&](std::string_view key, const JsonIn& value) {
    const FieldInfo* f = type.FindField(key);
    if (!f) {
      error =
          std::string(ctx.path.empty() ? "unknown top-level field \"" : "unknown field \"") + std::string(key) + '"';
      codec::SpellDataError(ctx, error);
      return false;
    }
    // The key is on the path while its value is read, so an error can say where it lies. It must
    // come off again on success and failure alike, or later messages would name the wrong place.
    ctx.path.push_back(codec::QuotedKey(key));
    bool read = true;
    if (std::find(given.begin(), given.end(), f) != given.end()) {
      error = "is given more than once";
      read = false;
    } else {
      given.push_back(f);
      // Limits are checked on the JSON value before Read, so an out-of-range number never reaches
      // the object.
      read = f->CheckLimits(value, error) && f->Read(object, value, ctx, error);
    }
    if (!read) codec::SpellDataError(ctx, error);
    ctx.path.pop_back();
    return read;
  });
  if (!ok) return false;
  // Runs after all members are read, since a required field may stand anywhere in the object;
  // inherited ones count too.
  for (const FieldInfo* f : type.AllFields())
    if (f->required() && std::find(given.begin(), given.end(), f) == given.end()) {
      error = "needs \"" + f->name() + '"';
      SpellRecordError(ctx, type, error);
      return false;
    }
  return true;
}

}  // namespace

// Tests only what the value's kind allows: a string in a ranged field passes here and is left for
// Read to judge. Both ends of the range are allowed, so with 0 to 3600 the value 3600 passes and
// 3601 does not.
bool FieldInfo::CheckLimits(const JsonIn& in, std::string& error) const {
  double number;
  if (ranged_ && in.GetDouble(number) && !(number >= min_ && number <= max_)) {
    error = RangeText(min_, max_);
    return false;
  }
  std::string_view text;
  if (notEmpty_ && in.GetString(text) && text.empty()) {
    error = "must be a non-empty string";
    return false;
  }
  return true;
}

// At the top level, where the path is empty, the message speaks of "the file"; deeper down it uses
// the record's type name.
void SpellRecordError(LoadContext& ctx, const TypeInfo& type, std::string& error) {
  codec::SpellDataError(ctx, error, ctx.path.empty() ? std::string("the file") : codec::QuotedKey(type.name()));
}

bool ReadRecord(void* object, const TypeInfo& type, const JsonIn& in, LoadContext& ctx, std::string& error) {
  // Needed before either reader runs: walking a value that is not an object visits nothing, so a
  // list would otherwise pass as a record with no fields.
  if (in.kind() != JsonIn::Kind::Object) {
    if (ctx.dataFile) {
      error = std::string("expected an object, found ") + in.KindName();
      SpellRecordError(ctx, type, error);
    } else {
      error = std::string("expected an object of ") + type.name() + " fields, found " + in.KindName();
    }
    return false;
  }
  return ctx.dataFile ? ReadDataRecord(object, type, in, ctx, error) : ReadSceneRecord(object, type, in, ctx, error);
}

}  // namespace engine
