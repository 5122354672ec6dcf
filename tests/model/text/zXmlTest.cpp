/*
 * Checks how tagged text is written, escaped and read back, both in memory and straight from
 * files. Three ways of reading are compared: the plain search, which takes the first matching
 * element anywhere and moves a position on, the own-element readers, which see direct children
 * alone, and the index and finder objects, which must answer exactly as those two do. An index
 * works by being in scope: while it lives, reads of its text are answered from it, so the order in
 * which a test creates it and reads matters. Several tests therefore collect the reference answers
 * before any index exists.
 */
#include "testsupport.h"
#include "zEncoding.h"
#include "zExceptions.h"
#include "zStrings.h"
#include "zXml.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace

TEST(Xml, WritersFrameElementsAndBlocks) {
  // The flag, on by default, upper-cases the tag. An element begins with its own line break, so
  // elements can be joined without a separator.
  EXPECT_EQ(XmlElement("Name", "a<b&\"c\"", true), "\r\n<NAME>a&lt;b&amp;&quot;c&quot;</NAME>");
  EXPECT_EQ(XmlElement("Name", "x", false), "\r\n<Name>x</Name>");
  // A NUL becomes a blank. It is added as a QChar because a literal would end there.
  EXPECT_EQ(XmlElement("Name", QString("a") + QChar(0) + "b"), "\r\n<NAME>a b</NAME>");
  EXPECT_EQ(XmlElement("Code", "line 1\r\nit's"), "\r\n<CODE>line 1\r\nit's</CODE>");
  EXPECT_EQ(XmlBlock("ATTRS", ""), "\r\n<ATTRS>\r\n</ATTRS>");
  // The block tag keeps its case, unlike the element's. The content brings its own leading line
  // break, so a block adds one just before its closing tag.
  EXPECT_EQ(XmlBlock("Attrs", XmlElement("id", "2")), "\r\n<Attrs>\r\n<ID>2</ID>\r\n</Attrs>");
}

TEST(Xml, UnescapeUndoesEscapeAndCharacterReferences) {
  struct Case {
    const char* name;
    QString in, out;
  };
  // The text is decoded once from left to right and results are not decoded again: &amp;lt; gives
  // &lt; and stops there. References that name no character stay as text, among them 0, the
  // surrogate 55296 (hex D800) and 1114112, one past the last code point. 128512 lies beyond 16
  // bits and takes two QChars.
  const Case cases[] = {
      {"entities", "&quot;&lt;&gt;&amp;", "\"<>&"},
      {"entities in capitals", "&QUOT;&Lt;&GT;&AMP;", "\"<>&"},
      {"decimal reference", "&#8364;", U("€")},
      {"hex reference", "&#x20AC;&#X20ac;", U("€€")},
      {"latin-1 reference", "&#233;", U("é")},
      {"beyond the basic plane", "&#128512;", U("😀")},
      {"entity text of a user survives", "&amp;lt;", "&lt;"},
      {"reference text of a user survives", "&amp;#8364;", "&#8364;"},
      {"no recursion after a reference", "&#38;lt;", "&lt;"},
      {"not references", "&#;&#x;&#xZZ;&#12a;&#0;&#55296;&#99999999;&#1114112;", "&#;&#x;&#xZZ;&#12a;&#0;&#55296;&#99999999;&#1114112;"},
      {"lone and unknown ampersands", "a & b &nbsp; &", "a & b &nbsp; &"},
      {"truncated entity", "x&am", "x&am"},
      {"apostrophe and line breaks untouched", "it's\r\n&apos;", "it's\r\n&apos;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(XmlUnescape(c.in), c.out);
  }
  for (const QString& text : {QString("a<b>&\"c'"), QString("&lt;"), QString("&amp;"), QString("&#8364;"),
                              U("€ ü"), QString()}) {
    SCOPED_TRACE(text.toStdString());
    // Holds even for texts that look like entities, because escaping turns their ampersand into
    // &amp; first.
    EXPECT_EQ(XmlUnescape(XmlEscape(text)), text);
  }
}

TEST(Xml, ValuesSurviveTheFileEncoding) {
  // Written as ISO-8859-1 with character references, read back as Windows-1252.
  const QString value = U("€ &#8364; &lt; ü 😀 \"q\"");
  // The euro sign does not exist in ISO-8859-1 and is written as a reference. The same reference
  // typed by the user has had its ampersand escaped before, so the two stay apart in the file.
  const QByteArray bytes = EncodeLatin1WithCharRefs(XmlElement("DESC", value));
  qsizetype position = 0;
  EXPECT_EQ(XmlReadValue("DESC", position, DecodeWindows1252(bytes)), value);
}

TEST(Xml, LineBreaksAtTheEndsOfAValueSurviveTheReader) {
  // The reader strips line breaks at both ends of an element, so the writer stores those as
  // references. Breaks inside the value are not at risk and stay plain.
  EXPECT_EQ(XmlElement("CODE", "\r\nA\r\nB\r\n"), "\r\n<CODE>&#13;&#10;A\r\nB&#13;&#10;</CODE>");
  for (const QString& value : {QString("CREATE VIEW v AS\r\n"), QString("\n\nx"), QString("\r"), QString("\r\n"),
                               QString("a\r\n\r\nb")}) {
    SCOPED_TRACE(value.toStdString());
    const QString block = XmlBlock("VIEW", XmlElement("CODE", value));
    qsizetype position = 0;
    EXPECT_EQ(XmlReadValue("CODE", position, block), value);
    // The position is set back inside the argument, as the read above has moved it past the
    // element.
    EXPECT_EQ(XmlReadOwnValue("CODE", XmlReadElement("VIEW", position = 0, block)), value);
  }
}

TEST(Xml, ReadElementFindsTheFirstElementAndCleansLineBreaks) {
  struct Case {
    const char* name;
    QString text;
    QString expected;
    qsizetype positionAfter;  // from position 1
  };
  const QString tpl = "<NAMETEMPLATE>x</NAMETEMPLATE>";
  // An absent element gives the default, an unclosed one gives the empty text; neither moves the
  // position. After a hit it stands just behind the closing tag: the second case has 6 + 4 + 3 + 2
  // + 7 = 22 characters, so 23.
  const Case cases[] = {
      {"tag inside a longer tag does not match", tpl, "dflt", 1},
      {"line breaks around the value", "<NAME>\r\n\r\nabc\r\n</NAME>", "abc", 23},
      {"single line feed", "<NAME>\n</NAME>", "", 15},
      {"blanks kept", "<NAME> a b </NAME>", " a b ", 19},
      {"lone CR kept", "<NAME>\rabc\r</NAME>", "\rabc\r", 19},
      {"missing closing tag: empty, not the default", "<NAME>abc", "", 1},
      {"truncated closing tag", "<NAME>abc</NAM", "", 1},
      {"stray less-than in the value", "<NAME>a<b</NAME>", "a<b", 17},
      {"first closing tag wins", "<NAME>a<NAME>b</NAME>c</NAME>", "a<NAME>b", 22},
      {"lower-case tags do not match", "<name>a</name>", "dflt", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qsizetype position = 1;
    EXPECT_EQ(XmlReadElement("Name", position, c.text, "dflt"), c.expected);
    EXPECT_EQ(position, c.positionAfter);
  }
  qsizetype position = 0;
  // With the last argument false the tag is searched as given instead of in upper case.
  EXPECT_EQ(XmlReadElement("name", position, "<name>a</name>", "dflt", false), "a");
  position = 0;
  // XmlReadElement hands out the raw content; XmlReadValue decodes it, and the default along with
  // it.
  EXPECT_EQ(XmlReadElement("NAME", position, "<NAME>&lt;</NAME>"), "&lt;");
  position = 0;
  EXPECT_EQ(XmlReadValue("NAME", position, "<NAME>&lt;</NAME>"), "<");
  position = 0;
  EXPECT_EQ(XmlReadValue("NAME", position, "", "&amp;x"), "&x");
}

TEST(Xml, RepeatedElementsAreReadByPassingThePositionOn) {
  QString block;
  for (int i = 0; i < 5; ++i) block += XmlElement("ATTR", QString::number(i));
  QStringList values;
  qsizetype position = 0;
  // The loop relies on the default to stop, which works because no stored value begins with end.
  // The failing call leaves the position behind the last element.
  for (QString value; !(value = XmlReadValue("ATTR", position, block, "end")).startsWith("end");)
    values.append(value);
  EXPECT_EQ(values, QStringList({"0", "1", "2", "3", "4"}));
  EXPECT_EQ(position, block.size() + 1);

  QString value;
  position = 0;
  EXPECT_TRUE(XmlHasElement("id", position, "<ID>7</ID>", &value));
  EXPECT_EQ(value, "7");
  position = 0;
  // An element without content counts as not there.
  EXPECT_FALSE(XmlHasElement("ID", position, "<ID></ID>"));
  position = 0;
  EXPECT_FALSE(XmlHasElement("ID", position, "<IDX>1</IDX>"));
}

TEST(Xml, OwnElementsAreReadFromDirectChildrenOnly) {
  // An entity block: its own NAMETEMPLATE is omitted, while its key constraint
  // (a nested block) has one, and a nested attribute has a NAME too.
  const QString entity = XmlElement("NAME", "Orders") + XmlElement("ID", "2") +
                         XmlBlock("ATTRS", XmlBlock("10", XmlElement("NAME", "OrderId"))) +
                         XmlBlock("PK", XmlElement("NAMETEMPLATE", "PK_%table%")) + XmlElement("DESC", "a & b");
  struct Case {
    const char* name;
    QString text;
    QString expected;
  };
  // Nesting is counted here, so <DESC>a<DESC>b</DESC>c</DESC> is read up to the outer closing tag,
  // where the plain search would stop at the first. Damage is tolerated: stray brackets and
  // closing tags ahead are passed over, and a field standing before a cut-off block is still
  // found. An element that is opened but not properly closed gives the empty text, not the
  // default.
  const Case cases[] = {
      {"own field after nested blocks", XmlBlock("X", XmlElement("DESC", "inner")) + XmlElement("DESC", "own"), "own"},
      {"only a nested one", XmlBlock("X", XmlElement("DESC", "inner")), "dflt"},
      {"own block with the same name nested", "<DESC>a<DESC>b</DESC>c</DESC>", "a<DESC>b</DESC>c"},
      {"unclosed", "<DESC>abc", ""},
      {"closed by another tag", "<DESC>a</X>", ""},
      {"stray less-than before it", "a < b\r\n<DESC>d</DESC>", "d"},
      {"stray greater-than", "> <DESC>d</DESC>", "d"},
      {"declaration ahead", "<?xml version=\"1.0\"?><DESC>d</DESC>", "d"},
      {"truncated nested block", "<DESC>d</DESC><ATTRS><10><NAME>x", "d"},
      {"stray closing tag ahead", "</ATTRS><DESC>d</DESC>", "d"},
      {"empty text", "", "dflt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(XmlReadOwnElement("DESC", c.text, "dflt"), c.expected);
  }
  EXPECT_EQ(XmlReadOwnValue("NAME", entity), "Orders");
  // The only NAMETEMPLATE belongs to the nested key, so the entity itself must report the default.
  // The tag is upper-cased before the search.
  EXPECT_EQ(XmlReadOwnValue("nametemplate", entity, "none"), "none");
  EXPECT_EQ(XmlReadOwnValue("DESC", entity), "a & b");
  // Line breaks at the ends of the block are stripped, the inner ones stay.
  EXPECT_EQ(XmlReadOwnElement("ATTRS", entity), "<10>\r\n<NAME>OrderId</NAME>\r\n</10>");
  // The plain reader takes the first occurrence anywhere, a nested one too.
  qsizetype position = 0;
  EXPECT_EQ(XmlReadValue("NAMETEMPLATE", position, entity, "none"), "PK_%table%");
}

TEST(Xml, OwnElementIndexAnswersAsTheScan) {
  // Eighty fields, so that the index outgrows a plain list.
  QString manyFields;
  for (int i = 0; i < 80; ++i) manyFields += XmlElement("F" + QString::number(i), QString::number(i));
  // Well-formed and damaged texts, with repeated tags such as DESC and F3, for which the index
  // must pick the same element as the scan.
  const QString texts[] = {
      XmlElement("NAME", "Orders") + XmlBlock("ATTRS", XmlBlock("A", XmlElement("NAME", "inner"))) +
          XmlElement("DESC", "a &amp; b &#8364;"),
      "<DESC>a<DESC>b</DESC>c</DESC><NAME>n</NAME>",
      "<NAME>n</NAME><DESC>abc",
      "<DESC>a</X><NAME>n</NAME>",
      "<DESC></DESC><NAME>\r\n\r\nn\r\n</NAME><A>\n</A><B>\rb\r</B>",
      "a < b\r\n<DESC>d</DESC>> <NAME>n</NAME>",
      "<?xml version=\"1.0\"?><!-- c --><DESC>d</DESC>",
      "<DESC>d</DESC><ATTRS><A><NAME>x",
      "</ATTRS><DESC>first</DESC><DESC>second</DESC>",
      "<NAME>n</NAME><<DESC>d</DESC><A<B>b</B>",
      "",
      manyFields + XmlElement("NAME", "last") + XmlElement("F3", "again"),
  };
  // Includes tags missing from some texts and two not in upper case, which must be found through
  // their upper-case form.
  const QString names[] = {"NAME", "DESC", "ATTRS", "A", "B", "X", "F0", "F3", "F19", "F79", "name", "Desc"};
  for (qsizetype t = 0; t < qsizetype(std::size(texts)); ++t) {
    const QString& text = texts[t];
    QStringList scannedAll;
    for (const QString& name : names) {
      SCOPED_TRACE(QString("text %1, %2").arg(t).arg(name).toStdString());
      // Read while no index exists, so this is the reference from a real scan. The index made
      // further down must not move above it.
      const QString scanned = XmlReadOwnElement(name, text, "dflt");
      const QString value = XmlReadOwnValue(name, text, "dflt");
      scannedAll.append(scanned);
      // The views read the same without a copy.
      QString storage;
      EXPECT_EQ(XmlOwnElementView(name, text, u"dflt"), scanned);
      // The view may point into the storage when decoding needed a new text, so the storage has to
      // live as long as the view is used.
      EXPECT_EQ(XmlOwnValueView(name, text, storage, u"dflt"), value);
      QStringView view;
      const bool found = XmlFindOwnElement(name, text, view);
      // From here to the end of the loop body the same calls are answered by this index. It ends
      // with each name, so the next one is scanned again.
      const TXmlOwnElementIndex index(text);
      EXPECT_EQ(XmlReadOwnElement(name, text, "dflt"), scanned);
      EXPECT_EQ(XmlReadOwnValue(name, text, "dflt"), value);
      QStringView indexed;
      EXPECT_EQ(XmlFindOwnElement(name, text, indexed), found);
      EXPECT_EQ(indexed, view);
      // The word dflt occurs in none of the texts, so getting it back means the element was not
      // found.
      EXPECT_EQ(found, scanned != "dflt");
      // Case as given, not upper-cased.
      EXPECT_EQ(XmlReadOwnElement(name, text, "dflt", false), name == UpperText(name) ? scanned : "dflt");
    }
    // One index asked for every field in turn, forwards and backwards, a field
    // twice: the answers do not depend on what was asked before.
    const TXmlOwnElementIndex index(text);
    for (int round = 0; round < 2; ++round) {
      for (qsizetype k = 0; k < qsizetype(std::size(names)); ++k) {
        // The second round runs backwards, from the last name to the first.
        const qsizetype n = round == 0 ? k : qsizetype(std::size(names)) - 1 - k;
        SCOPED_TRACE(QString("text %1, round %2, %3").arg(t).arg(round).arg(names[n]).toStdString());
        EXPECT_EQ(XmlReadOwnElement(names[n], text, "dflt"), scannedAll[n]);
        EXPECT_EQ(XmlReadOwnElement(names[n], text, "dflt"), scannedAll[n]);
        // The index's own readers, given the tag as it stands, answer alike;
        // so does one made while that index is in scope.
        const QString tag = UpperText(names[n]);
        // A second index for a text that already has one; both readers must give the same answers.
        const TXmlOwnElementIndex inScope(text);
        for (const TXmlOwnElementIndex* reader : {&index, &inScope}) {
          // Separate storages, so that the second read cannot overwrite what the first view points
          // to.
          QString storage;
          QString expectedStorage;
          EXPECT_EQ(reader->OwnView(tag, u"dflt"), scannedAll[n]);
          EXPECT_EQ(reader->OwnValueView(tag, storage, u"dflt"), XmlOwnValueView(tag, text, expectedStorage, u"dflt"));
          EXPECT_EQ(reader->OwnValue(tag), XmlReadOwnValue(tag, text));
          EXPECT_EQ(reader->SharedValue(tag), XmlReadSharedValue(tag, text));
          EXPECT_EQ(reader->BorrowOwn(tag), XmlBorrowOwnElement(tag, text));
        }
      }
    }
  }
}

TEST(Xml, OwnElementIndexServesOnlyItsOwnUnchangedText) {
  // Declared outside the block because it is changed later, which is allowed only once its index
  // is gone.
  QString text = "<NAME>outer</NAME>";
  const QString other = "<NAME>inner</NAME>";
  {
    const TXmlOwnElementIndex outer(text);
    EXPECT_EQ(XmlReadOwnElement("NAME", text), "outer");
    {
      const TXmlOwnElementIndex inner(other);
      const TXmlOwnElementIndex again(text);
      // The first index made for a text keeps serving it, even with a newer one for the same text
      // and one for another text in scope.
      EXPECT_EQ(TXmlOwnElementIndex::For(text), &outer);
      EXPECT_EQ(XmlReadOwnElement("NAME", other), "inner");
      EXPECT_EQ(XmlReadOwnElement("NAME", text), "outer");
    }
    // An equal text elsewhere is another object: it is scanned.
    const QString copy = QString("<NAME>outer</NAME>");
    EXPECT_EQ(TXmlOwnElementIndex::For(copy), nullptr);
    EXPECT_EQ(XmlReadOwnElement("NAME", copy), "outer");
  }
  // Leaving the scope takes the index out of service, so the changed text below is scanned afresh
  // and not answered from old places.
  EXPECT_EQ(TXmlOwnElementIndex::For(text), nullptr);
  text = "<NAME>changed</NAME>";
  EXPECT_EQ(XmlReadOwnElement("NAME", text), "changed");
}

TEST(Xml, NestedTextsAreAnsweredFromTheOuterWalk) {
  // Child elements read where they stand inside a text whose index is in
  // scope: their fields and direct children come from the outer walk, and
  // must read as a walk of their own text gives them.
  const QString texts[] = {
      "<NAME>t</NAME>\r\n<ATTRS>\r\n<A>\r\n<NAME>a1</NAME>\r\n<NN><ID>1</ID><ID>2</ID></NN>\r\n</A>"
      "<A><NAME>a2</NAME></A><B>b</B><A>\r\n</A>\r\n</ATTRS><IDX><NAME>i</NAME></IDX>",
      "<ATTRS><A><NAME>x</NAME></X><A><NAME>y</NAME></A></ATTRS><A><NAME>loose</NAME></A>",
      "<ATTRS><A><NAME>x</NAME></A><A><NAME>cut",
      "<ATTRS><A><?pi?><NAME>x</NAME></A><A><!-- c --></A></ATTRS>",
      "<ATTRS><A>a<b<NAME>x</NAME></A><A><NAME>y</NAME></A></ATTRS>",
      "<ATTRS></A><A><NAME>x</NAME><NAME>second</NAME></A></ATTRS>",
  };
  const QStringList tagSets[] = {{"A"}, {"A", "B"}, {"IDX", "A"}, {}};
  const QString names[] = {"NAME", "ID", "NN", "A", "B", "X"};
  for (qsizetype t = 0; t < qsizetype(std::size(texts)); ++t) {
    SCOPED_TRACE(QString("text %1").arg(t).toStdString());
    const QString& text = texts[t];
    // Every element's content, found by the plain search.
    QList<QStringView> parts = {QStringView(text)};
    for (const QString& tag : {QString("ATTRS"), QString("A"), QString("NN")}) {
      qsizetype position = 0;
      // Each call moves the position behind the element just read, and the loop ends at a null
      // view. Elements nested in others are collected under their own tag.
      for (QStringView part; !(part = XmlReadElementView(tag, position, text)).isNull();) parts.append(part);
    }
    // The raw contents, as the children's walk gives them.
    for (qsizetype p = parts.size() - 1; p >= 0; --p) parts.append(XmlDirectChildElements(parts[p], {"A"}).first());
    // Turns every answer into text, so results from different buffers can be compared. The first
    // six answers follow the order of names, which the last check below relies on.
    auto readAll = [&](const QString& part) {
      QStringList answers;
      for (const QString& name : names) answers.append(XmlReadOwnElement(name, part, "dflt"));
      for (const QStringList& tags : tagSets)
        for (const QList<QStringView>& list : XmlDirectChildElements(part, tags)) {
          QStringList items;
          for (QStringView item : list) items.append(item.toString());
          answers.append(items.join('|'));
        }
      return answers;
    };
    QList<QStringList> alone;
    // toString makes a copy outside the larger text, and no index exists yet, so each part is
    // walked on its own. This must stay ahead of the outer index.
    for (QStringView part : parts) alone.append(readAll(part.toString()));
    const TXmlOwnElementIndex outer(text);
    for (qsizetype p = 0; p < parts.size(); ++p) {
      SCOPED_TRACE(QString("part %1: %2").arg(p).arg(parts[p].toString()).toStdString());
      // Borrowing does not copy: the characters still lie inside the outer text, which is how its
      // index can answer for them. The outer text must therefore stay alive and unchanged.
      const QString borrowed = XmlBorrowedText(parts[p]);
      EXPECT_EQ(readAll(borrowed), alone[p]);
      // Asked again with an index made for the part itself while the outer one is in scope; the
      // answers must not change.
      const TXmlOwnElementIndex inner(borrowed);
      EXPECT_EQ(readAll(borrowed), alone[p]);
      for (qsizetype n = 0; n < qsizetype(std::size(names)); ++n) EXPECT_EQ(inner.OwnView(names[n], u"dflt"), alone[p][n]);
    }
  }
}

TEST(Xml, ElementFinderAnswersAsTheSearch) {
  const QString texts[] = {
      "<DOM>a</DOM>\r\n<ENT>\r\n<NAME>e1</NAME>\r\n</ENT><ENT>e2</ENT><REL>r</REL>",
      "<ENT>a<ENT>b</ENT>c</ENT><ENT>d</ENT>",
      "<ENT>a</ENT><ENT></ENT><ENT>b</ENT>",
      "<ENT>\r\n</ENT><ENT>b</ENT>",
      "<ENT>a</ENT><ENT>cut off",
      "<<ENT>a</ENT><ENT<ENT>b</ENT> </ENT>",
      "<ENTITIES><ENT>a</ENT></ENTITIES><ent>x</ent>",
      "</ENT><ENT>a</ENT>",
      "",
  };
  // ENT is listed twice on purpose: a repeated tag must not confuse the finder.
  const QStringList tags = {"ENT", "DOM", "REL", "ENTITIES", "ENT"};
  for (qsizetype t = 0; t < qsizetype(std::size(texts)); ++t) {
    const QString& text = texts[t];
    // The finder of a part of a larger text whose walk noted the tags; the
    // text around the part holds tags of the same names.
    const QString around = "<ENT>before</ENT><REL>" + text + "</REL><ENT>after</ENT>";
    // What stands in front takes 22 characters, so searching from 14 finds a non-empty text at 22.
    // An empty one is found at 14 straight away, which does no harm as it contains no tags.
    const qsizetype from = around.indexOf(text, 14);
    TXmlElementPlaces places(tags);
    for (qsizetype lt = around.indexOf('<'); lt >= 0; lt = around.indexOf('<', lt + 1)) {
      const qsizetype gt = around.indexOf('>', lt);
      const qsizetype next = around.indexOf('<', lt + 1);
      // A bracket is noted only if its tag closes before the next bracket opens, so in <<ENT> just
      // the second counts. Closing tags are noted too, with their slash, and the offset is that of
      // the bracket in the larger text.
      if (gt >= 0 && (next < 0 || gt < next)) places.Note(QStringView(around).mid(lt + 1, gt - lt - 1), lt);
    }
    const TXmlElementFinder walked(text, tags);
    // Offsets noted in the larger text are turned into those of the part by its start; tags
    // outside the part must not show through.
    const TXmlElementFinder noted(text, places, from);
    for (const TXmlElementFinder* finder : {&walked, &noted}) {
      for (const QString& tag : tags) {
        SCOPED_TRACE(QString("text %1, %2, %3").arg(t).arg(tag, finder == &walked ? "walked" : "noted").toStdString());
        // Search and finder each keep a position, so a difference in how they move it shows at
        // once.
        qsizetype searched = 0, found = 0;
        // The bound ends the test should a position stop moving.
        for (int step = 0; step < 10; ++step) {
          QString searchedValue, foundValue;
          const bool searchedHas = XmlHasElement(tag, searched, text, &searchedValue);
          const bool foundHas = finder->HasElement(tag, found, &foundValue);
          EXPECT_EQ(foundHas, searchedHas);
          EXPECT_EQ(foundValue, searchedValue);
          EXPECT_EQ(found, searched);
          // Positions count from 1 and indexOf from 0, with 0 and 1 both meaning the start:
          // position 0 gives max(0, 1) - 1 = 0.
          const bool opening = text.indexOf("<" + tag + ">", std::max<qsizetype>(found, 1) - 1) >= 0;
          EXPECT_EQ(finder->HasOpeningTag(tag, found), opening);
          // An empty element also ends the loop, as it is reported as absent.
          if (!searchedHas) break;
        }
      }
    }
  }
}

TEST(Xml, NextTagNameWalksTheTags) {
  const QString text = "<A>x</A><B>";
  qsizetype position = 1;
  QStringList names;
  // Opening and closing tags are both returned, the latter with their slash; an empty name means
  // there are no more.
  for (QString name; !(name = XmlNextTagName(text, position)).isEmpty();) names.append(name);
  EXPECT_EQ(names, QStringList({"A", "/A", "B"}));
  // The text has 11 characters, so the position rests on the last bracket and not behind it,
  // unlike after reading an element.
  EXPECT_EQ(position, 11);
  position = 1;
  EXPECT_EQ(XmlNextTagName("text < without end", position), "");
  EXPECT_EQ(position, 1);
  position = 1;
  // A bracket followed by another before it closes is no tag and is passed over.
  EXPECT_EQ(XmlNextTagName("<a<B>", position), "B");
}

TEST(Xml, RemoveElementsAndTrim) {
  const QString text = XmlElement("A", "1") + XmlElement("B", "2") + XmlElement("A", "3");
  // The line break after the first removed element goes with it, while the one before the last
  // element stays at the end.
  EXPECT_EQ(XmlRemoveElements("a", text), "\r\n<B>2</B>\r\n");
  EXPECT_EQ(XmlRemoveElements("A", "<A>unclosed"), "<A>unclosed");
  // Nesting is not counted: removal ends at the first closing tag and leaves the rest of the outer
  // element.
  EXPECT_EQ(XmlRemoveElements("A", "<A><A>x</A>y</A>"), "y</A>");
  // Blanks and line breaks are trimmed, a tab stops it.
  EXPECT_EQ(XmlTrimText("\r\n \t<A>\r\n "), "\t<A>");
  EXPECT_EQ(XmlTrimText(" \r\n"), "");
}

namespace {

// The directory must be declared before the path, since members are initialized in that order and
// the path is built from it. Its destructor deletes the folder with the file.
struct TFileFixture {
  QTemporaryDir dir;
  QString path = dir.filePath("model.qtr");
  void Write(const QByteArray& bytes) { TestSupport::WriteBytes(path, bytes); }
};

}  // namespace

TEST(Xml, FindElementInFileCountsNesting) {
  TFileFixture f;
  struct Case {
    const char* name;
    QByteArray bytes;
    bool found;
    QByteArray content;
  };
  const Case cases[] = {
      {"nested element of the same tag", "head<V>a<V>b</V>c</V>tail<V>2</V>", true, "a<V>b</V>c"},
      {"empty element", "<V></V>", true, ""},
      {"tag is case-sensitive", "<v>x</v><V>y</V>", true, "y"},
      {"longer tags do not count", "<V>a<VV>b</VV></V>", true, "a<VV>b</VV>"},
      {"partial closing tags", "<V><</V>", true, "<"},
      {"high bytes", QByteArray("<V>\x80\xE9\xFF</V>"), true, QByteArray("\x80\xE9\xFF")},
      {"unclosed", "<V>a<V>b</V>", false, ""},
      {"truncated closing tag", "<V>abc</V", false, ""},
      {"missing", "<W>a</W>", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    f.Write(c.bytes);
    // The start is both the offset to search from and the result. The end holds an unlikely
    // number, to show that a failed search writes to neither.
    qint64 start = 0, end = -7;
    ASSERT_EQ(XmlFindElementInFile(f.path, start, end, "V"), c.found);
    if (c.found) {
      // The result is an inclusive range of content bytes. An empty element must therefore give an
      // end before its start, which reads as no bytes.
      EXPECT_EQ(ReadFileBytes(f.path, start, end), c.content);
    } else {
      EXPECT_EQ(start, 0);
      EXPECT_EQ(end, -7);
    }
  }
}

TEST(Xml, FindElementInFileReportsBadArguments) {
  TFileFixture f;
  qint64 start = 0, end = 0;
  try {
    // The fixture has only made up the path so far; the file is written after this check, so that
    // the next error can only be about the tag.
    XmlFindElementInFile(f.path, start, end, "V");
    FAIL() << "expected an error";
  } catch (const EKORFileError& e) {
    EXPECT_EQ(e.Message(), "File \"" + f.path + "\" does not exist.");
  }
  f.Write("<V></V>");
  try {
    XmlFindElementInFile(f.path, start, end, "");
    FAIL() << "expected an error";
  } catch (const EKORError& e) {
    EXPECT_EQ(e.Message(), "Tag may not be empty.");
  }
}

TEST(Xml, FindElementInFileAcrossBlockBoundaries) {
  TFileFixture f;
  // Every split of the opening and the closing tag over the 2048-byte boundary,
  // each behind a failed partial match ("<VERSIO<", "</VERSIO<") that a matcher
  // resetting on a mismatch would lose the real tag after.
  for (int shift = 0; shift < 10; ++shift) {
    SCOPED_TRACE(shift);
    // The filler and the 16 bytes behind it end at 2048 + shift. The real opening tag thus covers
    // 2039 + shift to 2047 + shift, from wholly before the boundary to wholly behind it.
    QByteArray bytes(2032 + shift, 'x');
    bytes += "<VERSIO<VERSION>";
    // 2030 + 8 = 2038 bytes, so the closing tag runs from 4086 + shift to 4095 + shift and crosses
    // 4096 in the same manner.
    const QByteArray content = QByteArray(2030, '\xE9') + "</VERSIO";
    const qint64 contentStart = bytes.size();
    bytes += content + "</VERSION>";
    // Guards the arithmetic: a changed filler would let the test pass without hitting the
    // boundary.
    ASSERT_EQ(contentStart, 2048 + shift);
    f.Write(bytes);
    qint64 start = 0, end = 0;
    ASSERT_TRUE(XmlFindElementInFile(f.path, start, end, "VERSION"));
    EXPECT_EQ(start, contentStart);
    EXPECT_EQ(ReadFileBytes(f.path, start, end), content);
  }
}

TEST(Xml, FindsEveryVersionOfALargeFile) {
  TFileFixture f;
  // A project file of several MB with many versions of varied size; each is
  // found by starting past the previous one, as the version reader does.
  QByteArray bytes = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<QUINTOR>";
  QList<QPair<qint64, QByteArray>> expected;
  for (int v = 0; v < 60; ++v) {
    QByteArray content = EncodeLatin1WithCharRefs(XmlElement("NAME", QString("Version %1").arg(v)));
    // From 500 to 4040 elements, so that version borders fall at varied places within the blocks
    // read.
    for (int e = 0; e < 500 + v * 60; ++e)
      content += EncodeLatin1WithCharRefs(XmlElement("ATTR", U("Größe € ") + QString::number(e)));
    // The nested version must be skipped by counting, and the raw high byte must come back
    // unchanged.
    content += "\r\n<VERSION>nested</VERSION>\xFF";
    bytes += "\r\n<VERSION>";
    // Taken after the opening tag and before the content, so the size is the offset of the first
    // content byte.
    expected.append({bytes.size(), content});
    bytes += content + "</VERSION>";
  }
  bytes += "\r\n</QUINTOR>";
  f.Write(bytes);
  // Makes sure the file really is large, should the generated content ever shrink.
  ASSERT_GT(bytes.size(), 4 * 1024 * 1024);

  qint64 next = 0;
  for (const auto& [offset, content] : expected) {
    qint64 start = next, end = 0;
    ASSERT_TRUE(XmlFindElementInFile(f.path, start, end, "VERSION"));
    EXPECT_EQ(start, offset);
    EXPECT_EQ(ReadFileBytes(f.path, start, end), content);
    // One past the last content byte is the closing tag of this version, so the next search begins
    // on a closing tag and must not count it.
    next = end + 1;
  }
  qint64 start = next, end = 0;
  EXPECT_FALSE(XmlFindElementInFile(f.path, start, end, "VERSION"));
  EXPECT_EQ(start, next);
}
