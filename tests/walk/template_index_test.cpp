/*
 * Checks that FindTemplate gives the same node as the tree's own GetNode, both before
 * IndexTemplates and after it, with ForgetTemplates dropping the index between names.
 */
#include "walk/template_index.h"

#include <gtest/gtest.h>

#include "walk/build.h"

namespace {

// Fills the global Templates for one test and empties it again afterwards.
class TemplateIndex : public ::testing::Test {
 protected:
  void SetUp() override {
    Templates.LoadFromText(
        "<site><a><b i=1 /><c><b i=2 /></c></a><b i=3 /><site i=4 /><d><a i=5 /></d></site>", 0);
  }
  void TearDown() override {
    ForgetTemplates();
    Templates.SubNodes.DelAll();
    Templates.Elements.DelAll();
    Templates.Name = "";
  }
};

TEST_F(TemplateIndex, FindsWhatGetNodeFinds) {
  const char* names[] = {"site", "a", "b", "c", "d", "missing", ""};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    XNode* walked = Templates.GetNode(name);
    EXPECT_EQ(FindTemplate(name), walked);  // before indexing: the walk itself
    IndexTemplates();
    EXPECT_EQ(FindTemplate(name), walked);
    ForgetTemplates();
  }
  IndexTemplates();
  EXPECT_EQ(FindTemplate("site"), &Templates);
  // Depth first, the b inside a comes before the b directly under site; a search level by level
  // would give 3.
  EXPECT_TRUE(*(*FindTemplate("b") >> "i") == "1");
}

}  // namespace
