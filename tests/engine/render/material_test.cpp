// Materials: assets by path shared between renderers, renderers' own copies,
// named properties, and what stands in for an asset that cannot be loaded.
#include <gtest/gtest.h>

#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/world.h"
#include "tests/engine/render/render_test_util.h"

namespace {

using engine::Color;
using engine::Material;
using engine::MeshRenderer;
using render_test::ExpectColor;

MeshRenderer* RendererOf(const char* name) {
  engine::GameObject* o = engine::GameObject::Find(name);
  return o ? o->GetComponent<MeshRenderer>() : nullptr;
}

class RenderMaterials : public ::testing::Test {
 protected:
  void SetUp() override {
    eng_.Load(R"({"objects": [
      {"name": "A", "components": [{"type": "MeshRenderer", "fields": {"materials": ["GhostMaterial"]}}]},
      {"name": "B", "components": [{"type": "MeshRenderer", "fields": {"materials": ["GhostMaterial"]}}]},
      {"name": "C", "components": [{"type": "MeshRenderer", "fields": {"materials": ["GhostMaterial", "Wood"]}}]},
      {"name": "Bare", "components": [{"type": "MeshRenderer"}]}]})");
    a_ = RendererOf("A");
    b_ = RendererOf("B");
    c_ = RendererOf("C");
    ghost_ = engine::LoadRenderAsset<Material>(eng_.engine().resources(), "GhostMaterial");
    ASSERT_NE(ghost_, nullptr);
  }

  knk_test::TestEngine eng_{render_test::RenderContent()};
  MeshRenderer *a_ = nullptr, *b_ = nullptr, *c_ = nullptr;
  Material* ghost_ = nullptr;
};

// The asset file's fields, and one asset for every renderer naming it.
TEST_F(RenderMaterials, AssetLoadsOnceByPathWithItsFields) {
  EXPECT_EQ(a_->sharedMaterial(), ghost_);
  EXPECT_EQ(b_->sharedMaterial(), ghost_);
  EXPECT_EQ(c_->sharedMaterials(), (std::vector<Material*>{ghost_, engine::LoadRenderAsset<Material>(
                                                                         eng_.engine().resources(), "Wood")}));
  EXPECT_EQ(ghost_->name, "GhostMaterial");
  EXPECT_EQ(ghost_->shader, "Unlit/Ghost");
  ExpectColor(ghost_->color, {0.6f, 0.8f, 1, 0.4f});
  EXPECT_EQ(ghost_->blend, engine::BlendMode::Transparent);
  EXPECT_EQ(ghost_->renderQueue(), 3000);
  EXPECT_FLOAT_EQ(ghost_->GetFloat("_Glossiness"), 0.2f);
  ExpectColor(ghost_->GetColor("_EmissionColor"), {0.2f, 0.4f, 1, 1});
  EXPECT_EQ(ghost_->mainTexture(), "Textures/Ghost");
  EXPECT_EQ(render_test::Errors(eng_.log()), 0u);

  // A renderer with no slots has no shared material and draws the default one.
  MeshRenderer* bare = RendererOf("Bare");
  EXPECT_EQ(bare->sharedMaterial(), nullptr);
  EXPECT_EQ(&bare->MaterialForDraw(0), &Material::Default());
  EXPECT_EQ(&c_->MaterialForDraw(2), &Material::Default()) << "a slot past the list";
}

// A renderer's own copy takes changes for itself alone; a change to the
// asset shows in every renderer still sharing it.
TEST_F(RenderMaterials, OwnCopiesAndSharedAssetsKeepApart) {
  Material& own = a_->material();
  EXPECT_NE(&own, ghost_);
  EXPECT_EQ(&a_->material(), &own) << "the copy is made once";
  EXPECT_EQ(a_->sharedMaterial(), &own) << "the slot now holds the copy";
  EXPECT_EQ(own.name, "GhostMaterial (Instance)");
  EXPECT_FLOAT_EQ(own.GetFloat("_Pulse"), 1.5f) << "the copy starts as the asset was";

  own.color = Color::red();
  own.SetFloat("_Pulse", 9);
  ExpectColor(ghost_->color, {0.6f, 0.8f, 1, 0.4f});
  EXPECT_FLOAT_EQ(ghost_->GetFloat("_Pulse"), 1.5f);
  EXPECT_EQ(b_->sharedMaterial(), ghost_);

  ghost_->SetColor("_EmissionColor", Color::green());
  ExpectColor(b_->sharedMaterial()->GetColor("_EmissionColor"), Color::green());
  ExpectColor(c_->sharedMaterial()->GetColor("_EmissionColor"), Color::green());
  ExpectColor(a_->sharedMaterial()->GetColor("_EmissionColor"), {0.2f, 0.4f, 1, 1});

  // materials() copies every slot; the second asset is left alone as well.
  Material* wood = c_->sharedMaterials()[1];
  std::vector<Material*> copies = c_->materials();
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_NE(copies[0], ghost_);
  EXPECT_NE(copies[1], wood);
  copies[1]->SetFloat("_Glossiness", 1);
  EXPECT_FLOAT_EQ(wood->GetFloat("_Glossiness"), 0.1f);

  // Putting the asset back shares it again.
  a_->SetSharedMaterial(ghost_);
  EXPECT_EQ(a_->sharedMaterial(), ghost_);
  EXPECT_NE(&a_->material(), ghost_);
}

// A clone shares the copy its original made, until it makes its own; the
// copies outlive the renderer that made them while a clone holds them.
TEST_F(RenderMaterials, ClonesShareTheOriginalsCopyUntilTheyMakeTheirOwn) {
  Material& original = a_->material();
  original.color = Color::red();
  engine::GameObject& cloneObject = eng_.world().Instantiate(a_->gameObject());
  auto* clone = cloneObject.GetComponent<MeshRenderer>();
  EXPECT_EQ(clone->sharedMaterial(), &original);

  Material& mine = clone->material();
  EXPECT_NE(&mine, &original);
  ExpectColor(mine.color, Color::red());
  mine.color = Color::green();
  ExpectColor(original.color, Color::red());

  // Another clone still shares the original's copy after the original is gone.
  engine::GameObject& second = eng_.world().Instantiate(a_->gameObject());
  eng_.world().DestroyImmediate(a_->gameObject());
  ExpectColor(second.GetComponent<MeshRenderer>()->sharedMaterial()->color, Color::red());
}

TEST(RenderMaterialProperties, NamedPropertiesAndTheMainColour) {
  Material m;
  EXPECT_TRUE(m.HasProperty("_Color")) << "the main colour is always there";
  EXPECT_FALSE(m.HasProperty("_Cutoff"));
  EXPECT_FLOAT_EQ(m.GetFloat("_Cutoff"), 0);
  ExpectColor(m.GetColor("_Tint"), Color::clear());
  EXPECT_EQ(m.GetTexture("_BumpMap"), "");

  m.SetFloat("_Cutoff", 0.5f);
  m.SetColor("_Tint", Color::green());
  m.SetTexture("_BumpMap", "Textures/Bumps");
  m.SetColor("_Color", {1, 1, 1, 0.25f});
  EXPECT_TRUE(m.HasProperty("_Cutoff"));
  EXPECT_TRUE(m.HasProperty("_Tint"));
  EXPECT_TRUE(m.HasProperty("_BumpMap"));
  EXPECT_FLOAT_EQ(m.GetFloat("_Cutoff"), 0.5f);
  ExpectColor(m.GetColor("_Tint"), Color::green());
  EXPECT_EQ(m.GetTexture("_BumpMap"), "Textures/Bumps");
  EXPECT_FLOAT_EQ(m.color.a, 0.25f) << "\"_Color\" is the main colour";
  EXPECT_FALSE(m.HasProperty("_Tint2"));
  ExpectColor(m.GetColor("_Color"), {1, 1, 1, 0.25f});
}

// An asset that cannot be loaded is logged where it is named, and a default
// material of the renderer's own stands in for it; the other slots load.
TEST(RenderMaterialAssets, BadAssetIsLoggedAndADefaultStandsIn) {
  struct Case {
    const char* path;
    const char* why;
  };
  const Case cases[] = {
      {"NoSuchMaterial", "cannot be opened"},
      {"NotAMaterial", "expected an asset of type \"Material\""},
      {"BrokenMaterial", "not valid JSON"},
      {"../GhostMaterial", "leaves the content folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    knk_test::TestEngine eng(render_test::RenderContent());
    const std::string slots = std::string(R"(["Wood", ")") + c.path + R"("])";
    eng.Load(R"({"objects": [
      {"name": "One", "components": [{"type": "MeshRenderer", "fields": {"materials": )" + slots + R"(}}]},
      {"name": "Two", "components": [{"type": "MeshRenderer", "fields": {"materials": )" + slots + R"(}}]}]})");
    MeshRenderer* one = RendererOf("One");
    MeshRenderer* two = RendererOf("Two");
    ASSERT_EQ(one->materialCount(), 2);
    EXPECT_EQ(one->sharedMaterials()[0]->name, "Wood");

    Material* standIn = one->sharedMaterials()[1];
    ASSERT_NE(standIn, nullptr);
    EXPECT_EQ(standIn->name, c.path);
    EXPECT_EQ(standIn->shader, "Standard");
    ExpectColor(standIn->color, Color::white());
    EXPECT_EQ(standIn->blend, engine::BlendMode::Opaque);
    EXPECT_EQ(render_test::Logged(eng.log(), c.why), 2u) << "once for each renderer";
    EXPECT_TRUE(render_test::Logged(eng.log(), std::string("object 'One', component 'MeshRenderer', field 'materials': Material \"") +
                                   c.path + "\" could not be loaded; a default one stands in"));

    // Each renderer's stand-in is its own: changing one touches nothing else.
    standIn->color = Color::red();
    ExpectColor(two->sharedMaterials()[1]->color, Color::white());
    ExpectColor(Material::Default().color, Color::white());
  }
}

}  // namespace
