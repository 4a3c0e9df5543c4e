/*
 * Checks materials by setting values and reading them back: when a renderer swaps a shared
 * material for its own copy, what copies and clones carry over, how typed properties convert, and
 * how shader names resolve. Materials are made from a shader name, so a fresh one answers with
 * that shader's defaults until a value is set. Several tests depend on call order, because reading
 * a material through a renderer can itself change what its slots hold.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <memory>
#include <string>

#include "engine/core/Object.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "tarn_test/AppFixture.h"

namespace tarn::engine {
namespace {

class MaterialTest : public test::AppFixture {
 protected:
  // The name is set explicitly because tests tell a copy from its source by the suffix added to
  // it.
  MaterialPtr Named(std::string_view shader, std::string name) {
    MaterialPtr m = Material::Create(shader);
    m->SetName(std::move(name));
    return m;
  }
};

TEST_F(MaterialTest, RendererCopiesItsMaterialOnFirstAccessOnly) {
  MaterialPtr body = Named("Lit", "CarBody");
  MaterialPtr glass = Named("Lit", "Glass");
  auto* a = GameObject::Create("A")->AddComponent<MeshRenderer>();
  auto* b = GameObject::Create("B")->AddComponent<MeshRenderer>();
  a->SetSharedMaterials({body, glass});
  b->SetSharedMaterials({body});

  // This call puts the copy in slot 0, so it must come before the sharedMaterial() check below,
  // which would otherwise still see body.
  MaterialPtr own = a->material();
  EXPECT_NE(own, body);
  EXPECT_EQ(own->name(), "CarBody (Instance)");
  EXPECT_EQ(a->material(), own) << "the second access gives the same copy";
  EXPECT_EQ(a->sharedMaterial(), own) << "the copy now sits in the slot";
  EXPECT_EQ(a->sharedMaterials()[1], glass) << "other slots are shared until asked for";

  own->SetColor("_BaseColor", Color::red());
  EXPECT_EQ(body->GetColor("_BaseColor"), Color::white()) << "the asset is untouched";
  EXPECT_EQ(b->sharedMaterial(), body);

  // Copies just the slots still shared: slot 0 stays own, while slot 1 turns from glass into its
  // instance. The check that slot 1 is shared therefore has to run earlier.
  const auto& all = a->materials();
  EXPECT_EQ(all[0], own);
  EXPECT_EQ(all[1]->name(), "Glass (Instance)");

  // Setting a list discards the copy in the slot. The next material() starts from body again, so
  // the name carries one suffix, not two.
  a->SetSharedMaterials({body});
  EXPECT_EQ(a->material()->name(), "CarBody (Instance)") << "a new shared list is copied afresh";
  EXPECT_NE(a->sharedMaterial(), own);
}

TEST_F(MaterialTest, CopyKeepsTheNameAndInstantiateMarksTheClone) {
  MaterialPtr lamp = Named("Lit/Classic", "Lamp");
  lamp->EnableKeyword("_EMISSION");
  lamp->SetColor("_EmissionColor", Color::yellow());
  lamp->SetRenderQueue(2450);
  // Destroyed before copying, so that the copy has a destroyed source; lamp's values and shader
  // stay readable afterwards.
  Material::Destroy(lamp);

  Material copy(*lamp);
  EXPECT_EQ(copy.name(), "Lamp");
  EXPECT_TRUE(copy.IsKeywordEnabled("_EMISSION"));
  EXPECT_EQ(copy.GetColor("_EmissionColor"), Color::yellow());
  EXPECT_EQ(copy.renderQueue(), 2450);
  EXPECT_FALSE(copy.destroyed()) << "a copy of a destroyed material is alive";

  MaterialPtr clone = Material::Instantiate(copy);
  EXPECT_EQ(clone->name(), "Lamp(Clone)");
  EXPECT_EQ(clone->shader(), lamp->shader());
}

TEST_F(MaterialTest, PropertiesReadBackWhatWasGivenElseTheShaderDefaults) {
  MaterialPtr m = Material::Create("Lit");
  // Nothing has been set yet, so these reads show the shader's defaults; they must stay ahead of
  // the setters.
  EXPECT_EQ(m->GetFloat("_ZWrite"), 1.0F);
  EXPECT_EQ(m->GetColor("_EmissionColor"), Color::black());
  EXPECT_TRUE(m->HasProperty("_Surface"));
  EXPECT_FALSE(m->HasProperty("_Saturation"));
  EXPECT_EQ(m->renderQueue(), 2000);

  m->SetInt("_Surface", 1);
  EXPECT_EQ(m->GetFloat("_Surface"), 1.0F) << "ints read as floats";
  // Reading as an int truncates: 2.7 gives 2, where rounding would give 3.
  m->SetFloat("_Blend", 2.7F);
  EXPECT_EQ(m->GetInt("_Blend"), 2);
  m->SetVector("_Tint", {0.1F, 0.2F, 0.3F, 0.4F});
  EXPECT_EQ(m->GetColor("_Tint"), Color(0.1F, 0.2F, 0.3F, 0.4F)) << "vectors read as colours";
  EXPECT_TRUE(m->HasProperty("_Tint")) << "a value given counts as a property";

  auto map = std::make_shared<Texture2D>(4, 4);
  m->SetTexture("_EmissionMap", map);
  EXPECT_EQ(m->GetTexture("_EmissionMap"), map);
  m->SetTexture("_EmissionMap", nullptr);
  EXPECT_EQ(m->GetTexture("_EmissionMap"), nullptr);

  const glm::mat4 toCar = glm::translate(glm::mat4(1.0F), {1.0F, 2.0F, 3.0F});
  m->SetMatrix("_WorldToCarPositionMatrix", toCar);
  EXPECT_EQ(m->GetMatrix("_WorldToCarPositionMatrix"), toCar);

  // Enabling twice must leave one entry, and disabling a keyword that was not enabled must add
  // none.
  m->EnableKeyword("_EMISSION");
  m->EnableKeyword("_EMISSION");
  m->DisableKeyword("_NORMALMAP");
  EXPECT_EQ(m->shaderKeywords(), std::vector<std::string>{"_EMISSION"});
  m->DisableKeyword("_EMISSION");
  EXPECT_FALSE(m->IsKeywordEnabled("_EMISSION"));
  EXPECT_TRUE(m->shaderKeywords().empty());
  EXPECT_FALSE(Material(*m).IsKeywordEnabled("_EMISSION")) << "a copy keeps it off";
  m->EnableKeyword("_EMISSION");
  EXPECT_EQ(m->shaderKeywords(), std::vector<std::string>{"_EMISSION"}) << "on again after off";
}

TEST_F(MaterialTest, ColourShorthandWritesTheShadersMainColour) {
  struct Case {
    const char* shader;
    const char* property;
  };
  for (const Case& c : {Case{"Lit/Classic", "_Color"}, Case{"Lit", "_BaseColor"},
                        Case{"Text/Distance Field", "_FaceColor"}, Case{"UI/Unlit/Desaturate", "_Color"}}) {
    SCOPED_TRACE(c.shader);
    MaterialPtr m = Material::Create(c.shader);
    // Names no property; the result is then read both by the expected property name and through
    // color().
    m->SetColor(Color::green());
    EXPECT_EQ(m->GetColor(c.property), Color::green());
    EXPECT_EQ(m->color(), Color::green());
  }
  EXPECT_EQ(Material::Create("UI/Unlit/Desaturate")->GetFloat("_Saturation"), 1.0F);
}

TEST_F(MaterialTest, UnknownShaderIsAnErrorAndDrawsWithTheErrorShader) {
  EXPECT_EQ(Shader::Find("Custom/Neon"), nullptr);
  MaterialPtr m = Material::Create("Custom/Neon");
  EXPECT_EQ(m->shader()->name, "Hidden/InternalErrorShader");
  // Counted after both Find and Create, so the two lookups together log exactly one error.
  EXPECT_EQ(log().Errors().size(), 1U);

  // Once registered, the name that failed above resolves, and 2.0 comes from the shader's property
  // list without any setter.
  Shader neon;
  neon.name = "Custom/Neon";
  neon.properties = {{"_Glow", 2.0F}};
  Shader::Register(neon);
  EXPECT_EQ(Material::Create("Custom/Neon")->GetFloat("_Glow"), 2.0F);
}

}  // namespace
}  // namespace tarn::engine
