// JsonIn over simdjson's DOM: scene files are parsed once with simdjson and
// read in place, which keeps a load close to the parser's own speed.
#include <simdjson.h>

#include <cstring>

#include "engine/scene/field_codec.h"
#include "engine/scene/detail/json_in_access.h"

namespace engine {

// Builds the simdjson element in place inside the raw storage_ member, which lets the JsonIn
// header do without simdjson's own.
JsonIn::JsonIn() { new (storage_) simdjson::dom::element(); }

namespace {
const simdjson::dom::element& El(const JsonIn& in) { return JsonInAccess::Get(in); }
}  // namespace

JsonIn::Kind JsonIn::kind() const {
  using T = simdjson::dom::element_type;
  switch (El(*this).type()) {
    case T::ARRAY: return Kind::Array;
    case T::OBJECT: return Kind::Object;
    // Both integer types count as Int, even unsigned values too big for int64_t; GetInt is where
    // those are refused.
    case T::INT64:
    case T::UINT64: return Kind::Int;
    case T::DOUBLE: return Kind::Double;
    case T::STRING: return Kind::String;
    case T::BOOL: return Kind::Bool;
    case T::NULL_VALUE: return Kind::Null;
  }
  return Kind::Null;
}

// The wording carries its article so that it drops straight into a message, as in "expected an
// object, found a list".
const char* JsonIn::KindName() const {
  switch (kind()) {
    case Kind::Null: return "null";
    case Kind::Bool: return "a bool";
    case Kind::Int: return "an integer";
    case Kind::Double: return "a number";
    case Kind::String: return "a string";
    case Kind::Array: return "a list";
    case Kind::Object: return "an object";
  }
  return "?";
}

bool JsonIn::GetBool(bool& out) const { return El(*this).get_bool().get(out) == simdjson::SUCCESS; }

// Accepts any number that is whole and fits int64_t, however it was written: 3 and 3.0 both give
// 3, while 2.5 fails because its truncated value 2 differs from it.
bool JsonIn::GetInt(int64_t& out) const {
  const auto& e = El(*this);
  if (e.is_int64()) return e.get_int64().get(out) == simdjson::SUCCESS;
  // An unsigned value above INT64_MAX would turn negative in the cast, so it is refused and out
  // stays untouched.
  if (e.is_uint64()) {
    uint64_t u;
    if (e.get_uint64().get(u) != simdjson::SUCCESS || u > static_cast<uint64_t>(INT64_MAX)) return false;
    out = static_cast<int64_t>(u);
    return true;
  }
  double d;
  // In range first: converting a double outside int64's range is undefined.
  if (e.is_double() && e.get_double().get(d) == simdjson::SUCCESS && d > -9.2e18 && d < 9.2e18 &&
      d == static_cast<double>(static_cast<int64_t>(d))) {
    out = static_cast<int64_t>(d);
    return true;
  }
  return false;
}

// Integers are accepted too and converted, so a float field may be written as 2 as well as 2.0.
bool JsonIn::GetDouble(double& out) const {
  const auto& e = El(*this);
  if (!e.is_number()) return false;
  return e.get_double().get(out) == simdjson::SUCCESS;
}

bool JsonIn::GetString(std::string_view& out) const { return El(*this).get_string().get(out) == simdjson::SUCCESS; }

size_t JsonIn::size() const {
  const auto& e = El(*this);
  if (e.is_array()) return simdjson::dom::array(e).size();
  if (e.is_object()) return simdjson::dom::object(e).size();
  return 0;
}

// Anything but an array, or an index past its end, gives a default-constructed JsonIn. simdjson
// walks the array from its start on each call, so use EachElement to visit a whole list.
JsonIn JsonIn::at(size_t index) const {
  simdjson::dom::element out;
  if (El(*this).at(index).get(out) != simdjson::SUCCESS) return JsonIn();
  return JsonInAccess::Make(out);
}

// False both when this value is not an object and when the key is absent; out is then left as it
// was.
bool JsonIn::Member(std::string_view key, JsonIn& out) const {
  const auto& e = El(*this);
  if (!e.is_object()) return false;
  simdjson::dom::element v;
  if (simdjson::dom::object(e).at_key(key).get(v) != simdjson::SUCCESS) return false;
  out = JsonInAccess::Make(v);
  return true;
}

// False means only that the callback stopped the walk. A value that is not an object has nothing
// to visit and gives true, so callers that need an object must check kind() first, as ReadRecord
// does.
bool JsonIn::EachMember(MemberFn call, void* fn) const {
  const auto& e = El(*this);
  simdjson::dom::object object;
  if (e.get_object().get(object) != simdjson::SUCCESS) return true;
  for (auto field : object)
    if (!call(fn, field.key, JsonInAccess::Make(field.value))) return false;
  return true;
}

// Follows the same convention as EachMember: a value that is not an array counts as a completed
// walk.
bool JsonIn::EachElement(ElementFn call, void* fn) const {
  const auto& e = El(*this);
  simdjson::dom::array array;
  if (e.get_array().get(array) != simdjson::SUCCESS) return true;
  for (simdjson::dom::element value : array)
    if (!call(fn, JsonInAccess::Make(value))) return false;
  return true;
}

}  // namespace engine
