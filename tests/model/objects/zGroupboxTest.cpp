/*
 * Checks that a group box survives being written as XML and read back, and that AssignObject gives
 * a second object the same content.
 */
#include "zGroupbox.h"

#include "zSchemaFixture.h"

#include <gtest/gtest.h>

using namespace SchemaFixture;

namespace {

TEST(GroupboxTest, FrameOnlyObject) {
  TModel model;
  // The name goes beyond ASCII, so the round trip also covers the encoding of such characters.
  TKORGroupbox* box = model.root.New<TKORGroupbox>(QStringLiteral("Billing \u00a7 \u20ac"));
  EXPECT_EQ(box->ObjectType(), KORObjectType::Groupbox);
  EXPECT_FALSE(box->ShowOnMainDiagram());
  EXPECT_TRUE(IsObjectClassRegistered(KORObjectType::Groupbox));
  box->SetDescription(kDescription);
  box->SetToDo(kToDo);
  box->SetPosNR(3);

  QString written;
  const auto read = RoundTrip(model.root, *box, QStringLiteral("GROUPBOX"), &written);
  EXPECT_EQ(read->GetName(), box->GetName());
  EXPECT_EQ(read->Description(), kDescription);
  EXPECT_EQ(read->ToDo(), kToDo);
  EXPECT_EQ(read->PosNR(), 3);
  EXPECT_EQ(read->WriteElement(QStringLiteral("GROUPBOX")), written);
  // The description comes last: no element of the group box's own follows it.
  EXPECT_TRUE(written.endsWith(QStringLiteral("</DESC>\r\n</GROUPBOX>")));

  TKORGroupbox copy(&model.root);
  copy.AssignObject(*box, false);
  EXPECT_EQ(copy.WriteContent(), box->WriteContent());
  EXPECT_EQ(copy.ObjectType(), KORObjectType::Groupbox);
}

}  // namespace
