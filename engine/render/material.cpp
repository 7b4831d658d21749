/*
 * Loads a material's named properties and serves them by name. A codec turns each JSON object into
 * a table, and the getters search these tables through one lookup, with a fixed fallback for a
 * missing name. The main colour lives in its own field, so the colour getter and setter check for
 * its name before they touch a table.
 */
#include "engine/render/material.h"

#include "engine/scene/reflector.h"

namespace engine {

// Named values in a file: a JSON object of name to value.
template <class T>
struct FieldCodec<NamedValues<T>> : PlainCodec {
  // Fills a local table and moves it into `v` only at the end, so a failed read leaves `v` as it
  // was.
  static bool Read(NamedValues<T>& v, const JsonIn& in, LoadContext& ctx, std::string& e) {
    if (in.kind() != JsonIn::Kind::Object) {
      e = std::string("expected an object of named values, found ") + in.KindName();
      return false;
    }
    NamedValues<T> read;
    bool ok = true;
    in.ForEachMember([&](std::string_view key, const JsonIn& value) {
      // The callback has no way to end the walk, so after a failure it skips the remaining members
      // and `e` keeps the first error.
      if (!ok) return;
      T item{};
      std::string inner;
      if (!FieldCodec<T>::Read(item, value, ctx, inner)) {
        e = "'" + std::string(key) + "': " + inner;
        ok = false;
        return;
      }
      read.items[std::string(key)] = std::move(item);
    });
    if (ok) v = std::move(read);
    return ok;
  }
};

void Material::Reflect(Reflector<Material>& r) {
  r.Field("name", &Material::name)
      .Field("shader", &Material::shader)
      .Field("color", &Material::color)
      .Field("blend", &Material::blend)
      .Field("floats", &Material::floats_)
      .Field("colors", &Material::colors_)
      .Field("textures", &Material::textures_);
}

namespace {
template <class T>
const T* Lookup(const NamedValues<T>& table, std::string_view property) {
  // The map's std::less<> lets a string_view be searched for without building a std::string.
  auto it = table.items.find(property);
  return it == table.items.end() ? nullptr : &it->second;
}
}  // namespace

bool Material::HasProperty(std::string_view property) const {
  // Tests whether an entry exists, not its value: a float stored as 0 still counts.
  return property == kColor || Lookup(floats_, property) || Lookup(colors_, property) || Lookup(textures_, property);
}

float Material::GetFloat(std::string_view property) const {
  const float* v = Lookup(floats_, property);
  return v ? *v : 0.0f;
}

void Material::SetFloat(std::string_view property, float value) { floats_.items[std::string(property)] = value; }

Color Material::GetColor(std::string_view property) const {
  if (property == kColor) return color;
  const Color* v = Lookup(colors_, property);
  return v ? *v : Color::clear();
}

void Material::SetColor(std::string_view property, Color value) {
  if (property == kColor) color = value;
  else colors_.items[std::string(property)] = value;
}

const std::string& Material::GetTexture(std::string_view property) const {
  // Static because a reference is returned; a local string would be gone by the time the caller
  // reads it.
  static const std::string kNone;
  const std::string* v = Lookup(textures_, property);
  return v ? *v : kNone;
}

void Material::SetTexture(std::string_view property, std::string path) {
  textures_.items[std::string(property)] = std::move(path);
}

std::shared_ptr<Material> Material::CreateDefault() {
  auto m = std::make_shared<Material>();
  m->name = "Default";
  return m;
}

// Makes a new material on each call, so changing one leaves Default() and the others alone.
std::shared_ptr<Material> Material::StandIn(std::string_view path) {
  auto m = std::make_shared<Material>();
  m->name = std::string(path);
  return m;
}

const Material& Material::Default() {
  // Built on the first call and kept for the process, so the returned reference stays valid.
  static const std::shared_ptr<Material> kDefault = CreateDefault();
  return *kDefault;
}

}  // namespace engine

KNK_REFLECTED(engine::Material)
