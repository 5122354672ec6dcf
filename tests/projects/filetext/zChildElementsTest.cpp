/*
 * Checks how a text is split into its outermost elements, each given as a span with a name. Nested
 * elements stay inside their parent's span, and text, declarations and comments between elements
 * yield none.
 */
#include <gtest/gtest.h>

#include "zChildElements.h"

#include <QStringList>

TEST(DirectChildElementsTest, EachElementEndsAtItsOwnEndTag) {
  struct Case {
    const char* name;
    QString content;
    QStringList elements;
  };
  const Case cases[] = {
      {"plain", QStringLiteral("<L>20</L>\r\n<T>40</T>"), {QStringLiteral("<L>20</L>"), QStringLiteral("<T>40</T>")}},
      {"name that begins another", QStringLiteral("<P><PEN>1</PEN></P><PEN>2</PEN>"),
       {QStringLiteral("<P><PEN>1</PEN></P>"), QStringLiteral("<PEN>2</PEN>")}},
      {"nested of the same name", QStringLiteral("<A><A>x</A><B/></A>tail<C></C>"),
       {QStringLiteral("<A><A>x</A><B/></A>"), QStringLiteral("<C></C>")}},
      {"end tag of another name that ends alike", QStringLiteral("<T><XT>1</XT></T>"), {QStringLiteral("<T><XT>1</XT></T>")}},
      {"declaration and comment passed over", QStringLiteral("<?x?><!--c--><A>1</A>"), {QStringLiteral("<A>1</A>")}},
      {"not closed: nothing from there on", QStringLiteral("<A>1</A><B>2"), {QStringLiteral("<A>1</A>")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QStringList elements;
    QStringList names;
    for (const TKORElementSpan& span : DirectChildElements(c.content)) {
      // A span holds a position and a length in the content, not a copy, so the element's text is
      // cut from the same string.
      elements.append(c.content.mid(span.start, span.length));
      names.append(span.name);
    }
    EXPECT_EQ(elements, c.elements);
    QStringList expectedNames;
    // The name is what stands between "<" and the first ">": for "<PEN>2</PEN>" that is at index
    // 4, giving the 3 characters PEN. This holds only while the expected elements have no
    // attributes.
    for (const QString& element : c.elements) expectedNames.append(element.mid(1, element.indexOf(u'>') - 1));
    EXPECT_EQ(names, expectedNames);
  }
}
