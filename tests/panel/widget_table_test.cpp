// The built-widget table keeps its frame lists in step with the records by id.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/ZvWidget.h"
#include "panel/kit/WidgetUI.h"
#include "panel/kit/ZvWidgetTable.h"

namespace {

std::shared_ptr<WidgetUI> Rec(const std::string& id, const std::string& type, const std::string& parent = {},
                              const std::string& fx = {}) {
  auto w = std::make_shared<ZvWidget>();
  w->id = id;
  w->SetType(type);
  w->parentId = parent;
  w->fx = fx;
  auto r = std::make_shared<WidgetUI>();
  r->def = w;
  return r;
}

std::vector<std::string> Ids(const ZvWidgetTable::RecordList& list) {
  std::vector<std::string> out;
  for (const auto& r : list) out.push_back(r->Id());
  return out;
}

using Ids_ = std::vector<std::string>;

TEST(ZvWidgetTable, ListsFollowPutReplaceEraseAndClear) {
  ZvWidgetTable t;
  t.Put(Rec("b1", "button", "", "glow"));
  t.Put(Rec("s1", "slider"));
  t.Put(Rec("l1", "label", "s1"));
  t.Put(Rec("k1", "lockbutton", "s1"));
  t.Put(Rec("x", "Button"));  // built as a button, but it does not fade
  EXPECT_EQ(Ids(t.Records()), (Ids_{"b1", "s1", "l1", "k1", "x"}));
  EXPECT_EQ(Ids(t.Buttons()), (Ids_{"b1", "k1"}));
  EXPECT_EQ(Ids(t.Effects()), (Ids_{"b1"}));
  EXPECT_EQ(Ids(t.Sliders()), (Ids_{"s1"}));
  EXPECT_EQ(Ids(t.ChildrenOf("s1")), (Ids_{"l1", "k1"}));
  EXPECT_TRUE(t.ChildrenOf("").empty());

  // The last build of an id wins everywhere, including in the lists its old record was on.
  auto replacement = Rec("b1", "label", "s1");
  t.Put(replacement);
  EXPECT_EQ(t.Find("b1"), replacement.get());
  EXPECT_EQ(Ids(t.Records()), (Ids_{"s1", "l1", "k1", "x", "b1"}));
  EXPECT_EQ(Ids(t.Buttons()), (Ids_{"k1"}));
  EXPECT_TRUE(t.Effects().empty());
  EXPECT_EQ(Ids(t.ChildrenOf("s1")), (Ids_{"l1", "k1", "b1"}));
  EXPECT_EQ(t.Size(), 5u);

  t.Erase("k1");
  t.Erase("nothing");
  EXPECT_EQ(t.Find("k1"), nullptr);
  EXPECT_EQ(Ids(t.Records()), (Ids_{"s1", "l1", "x", "b1"}));
  EXPECT_TRUE(t.Buttons().empty());
  EXPECT_EQ(Ids(t.ChildrenOf("s1")), (Ids_{"l1", "b1"}));

  t.Erase("l1");
  t.Erase("b1");
  EXPECT_TRUE(t.ChildrenOf("s1").empty());
  t.Clear();
  EXPECT_TRUE(t.Empty());
  EXPECT_TRUE(t.Records().empty());
  EXPECT_TRUE(t.Sliders().empty());
}

}  // namespace
