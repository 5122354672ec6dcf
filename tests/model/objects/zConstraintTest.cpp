/*
 * Pins the behaviour of constraints in a database model: when they are in force, the names,
 * definitions and script text they give, what the model check reports, and how they survive XML,
 * copying and comparison. Most tests start from one table, ORDERS, with the columns QTY and Q, and
 * either build a loose constraint on it or let the table or column supply one. Columns are held as
 * a list of ID texts, which the owning table turns back into attributes. Target settings on the
 * shared root steer names, quoting and templates, so a test sets them before it asks for a result.
 * Table-driven cases run inside a scoped trace that names the failing row.
 */
#include "zColumnFixture.h"
#include "zExceptions.h"
#include "zXml.h"

#include "testsupport.h"

#include <gtest/gtest.h>

namespace {

// GoogleTest builds a new fixture for each TEST_F, so settings changed on the root in one test,
// such as a switched-off name or another quote, do not reach the next.
class ConstraintTest : public ::testing::Test {
protected:
  // The order of the two calls matters: QTY gets ID 2 and Q gets ID 3, and the XML and ID list
  // tests spell out those numbers. A column added before them would break the expected texts.
  ConstraintTest() {
    table = root.New<TColumnTable>(QStringLiteral("ORDERS"));
    qty = table->AddAttribute(QStringLiteral("QTY"));
    q = table->AddAttribute(QStringLiteral("Q"));
  }

  // Declared first so that it exists before the constructor body asks it for the table, and held
  // by value so that its lifetime is that of the test.
  TColumnRoot root;
  TColumnTable* table;
  TKORAttribute* qty;
  // Q is also the first letter of QTY, which lets the check text tests tell a whole identifier
  // from a mere piece of one.
  TKORAttribute* q;
};

// Numbers and names are looked up with bounds: 7 is past the last type and -1 is below the first
// level, and both give an empty name. In the other direction a number with no meaning, such as 42,
// becomes Unknown instead of an invalid enum value.
TEST(ConstraintNames, TablesAndBoundedLookups) {
  EXPECT_EQ(ConstraintTypeName(3), QStringLiteral("Primary Key"));
  EXPECT_EQ(ConstraintTypeName(7), QString());
  EXPECT_EQ(ConstraintLevelName(2), QStringLiteral("Table Constraint"));
  EXPECT_EQ(ConstraintLevelName(-1), QString());
  EXPECT_EQ(ConstraintTypeFromInt(6), ConstraintType::Default);
  EXPECT_EQ(ConstraintTypeFromInt(42), ConstraintType::Unknown);
  EXPECT_EQ(ConstraintLevelFromInt(3), ConstraintLevel::Unknown);
}

// Being in force decides whether the model check looks at a constraint at all. A table check
// without text and a unique constraint without columns therefore count as in force, so that the
// check can report what they lack, while a primary key without columns is simply absent.
TEST_F(ConstraintTest, InForceByTypeLevelValueAndDomain) {
  struct Case {
    const char* name;
    ConstraintType type;
    ConstraintLevel level;
    QString value;
    bool withColumn;
    bool inForce;
  };
  // NOT NULL keeps its state in the value: "1" is on, while "0" and an empty text are off. The
  // last row has both a value and a column, so its false result can come from the Unknown type
  // alone.
  const Case cases[] = {
      {"column check with text", ConstraintType::Check, ConstraintLevel::ColumnConstraint, "VALUE > 0", false, true},
      {"column check empty", ConstraintType::Check, ConstraintLevel::ColumnConstraint, "", false, false},
      {"table check empty", ConstraintType::Check, ConstraintLevel::TableConstraint, "", false, true},
      {"unique without columns", ConstraintType::Unique, ConstraintLevel::TableConstraint, "", false, true},
      {"primary key without columns", ConstraintType::PrimaryKey, ConstraintLevel::TableConstraint, "", false, false},
      {"primary key with a column", ConstraintType::PrimaryKey, ConstraintLevel::TableConstraint, "", true, true},
      {"foreign key with a column", ConstraintType::ForeignKey, ConstraintLevel::TableConstraint, "", true, true},
      {"not null 1", ConstraintType::NotNull, ConstraintLevel::ColumnConstraint, "1", false, true},
      {"not null 0", ConstraintType::NotNull, ConstraintLevel::ColumnConstraint, "0", false, false},
      {"not null empty", ConstraintType::NotNull, ConstraintLevel::ColumnConstraint, "", false, false},
      {"default", ConstraintType::Default, ConstraintLevel::ColumnConstraint, "5", false, true},
      {"default empty", ConstraintType::Default, ConstraintLevel::ColumnConstraint, "", false, false},
      {"unknown", ConstraintType::Unknown, ConstraintLevel::TableConstraint, "x", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TKORConstraint constraint(table);
    constraint.SetType(c.type);
    constraint.SetLevel(c.level);
    constraint.SetValue(c.value);
    // Without this call the constraint's ID list is empty, which is the difference between the two
    // primary key rows.
    if (c.withColumn) constraint.GetAttributeIDs().AddAttribute(*qty);
    EXPECT_EQ(constraint.IsInForce(), c.inForce);
  }

  // A domain's own check and default take the place of the column's.
  auto* domain = root.New<TColumnDomain>(QStringLiteral("D_QTY"));
  // Only the check is given to the domain here. Its default stays empty for now, so the two
  // constraints of the column can be seen to be replaced independently.
  domain->check = QStringLiteral("VALUE >= 0");
  qty->SetCheckConstraint(QStringLiteral("VALUE < 100"));
  qty->SetDefaultValue(QStringLiteral("1"));
  qty->SetDomainID(domain->ID());
  // Set again once the domain is assigned, so that the column surely has a check text of its own
  // and the false result below must come from the domain, not from an empty value.
  qty->SetCheckConstraint(QStringLiteral("VALUE < 100"));
  EXPECT_FALSE(qty->CheckConstraint().IsInForce());
  EXPECT_TRUE(qty->DefaultConstraint().IsInForce());
  // Only the domain changes here, not the column, yet the column's default "1" drops out. The
  // answer has to follow the domain's present state and may not be fixed when the domain is
  // assigned.
  domain->defaultValue = QStringLiteral("0");
  EXPECT_FALSE(qty->DefaultConstraint().IsInForce());
}

// A column check is written with VALUE as a placeholder for the column. The script text puts the
// column name there and turns string literals into the target's quote character, leaving quoted
// identifiers as they are.
TEST_F(ConstraintTest, ScriptValueOfChecks) {
  struct Case {
    const char* name;
    QString quote;
    QString check;
    QString expected;
  };
  // VALUE is replaced only as a whole word outside literals, in any case; an underscore counts as
  // part of the word, so MAX_VALUE stays. For a double-quote target a literal is unescaped and
  // escaped anew: 'O''Brien "Jr"' has the content O'Brien "Jr", which becomes "O'Brien ""Jr""". An
  // unclosed literal runs to the end of the text and gets its closing quote.
  const Case cases[] = {
      {"VALUE as a word", "'", "VALUE BETWEEN 1 AND 9", "QTY BETWEEN 1 AND 9"},
      {"any case, every occurrence", "'", "value > 0 AND Value < 100", "QTY > 0 AND QTY < 100"},
      {"inside a word", "'", "MYVALUE > 0", "MYVALUE > 0"},
      {"VALUES", "'", "VALUES_OK = 1", "VALUES_OK = 1"},
      {"after an underscore", "'", "VALUE <= MAX_VALUE", "QTY <= MAX_VALUE"},
      {"in brackets", "'", "(VALUE)>0", "(QTY)>0"},
      {"inside a literal", "'", "STATUS <> 'VALUE'", "STATUS <> 'VALUE'"},
      {"quoted identifier stays for a ' target", "'", "\"Qty\" > 0", "\"Qty\" > 0"},
      {"literal for a double-quote target", "\"", "VALUE IN ('A','B')", "QTY IN (\"A\",\"B\")"},
      {"quotes inside a converted literal", "\"", "X = 'O''Brien \"Jr\"'", "X = \"O'Brien \"\"Jr\"\"\""},
      {"identifier untouched by conversion", "\"", "\"it's\" = 1", "\"it's\" = 1"},
      {"unclosed literal", "\"", "X = 'abc", "X = \"abc\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The quote is read from the root when the script value is asked for, so it has to be set
    // before that call. The last rows leave it as a double quote, which is why it is put back
    // after the loop.
    root.settings.QUOTE = c.quote;
    qty->SetCheckConstraint(c.check);
    EXPECT_EQ(qty->CheckConstraint().GetScriptValue(), c.expected);
  }

  // A table check has no column to put in place of VALUE.
  root.settings.QUOTE = QStringLiteral("'");
  TKORConstraint* tableCheck = table->AddTableConstraint(ConstraintType::Check, QStringLiteral("CK"));
  tableCheck->SetValue(QStringLiteral("VALUE > 0"));
  EXPECT_EQ(tableCheck->GetScriptValue(), QStringLiteral("VALUE > 0"));
}

// How a default is written depends on the column's data type: text and dates are quoted, numbers
// and binary values are not.
TEST_F(ConstraintTest, ScriptValueOfDefaults) {
  struct Case {
    const char* name;
    QString type;
    QString value;
    QString expected;
  };
  // Brackets mark an expression: [CURRENT_DATE] loses them and is not quoted, though a plain DATE
  // value would be. A quote inside a string is doubled, so O'Brien becomes 'O''Brien', but a text
  // that already stands in quotes is not quoted twice.
  const Case cases[] = {
      {"expression in brackets", "DATE", "[CURRENT_DATE]", "CURRENT_DATE"},
      {"string", "VARCHAR", "abc", "'abc'"},
      {"string with a quote", "VARCHAR", "O'Brien", "'O''Brien'"},
      {"string already quoted", "VARCHAR", "'abc'", "'abc'"},
      {"date", "DATE", "2024-01-31", "'2024-01-31'"},
      {"number", "INTEGER", "5", "5"},
      {"binary stays", "BLOB", "0x00", "0x00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qty->SetPropertyValue(QStringLiteral("DataType"), c.type);
    qty->SetDefaultValue(c.value);
    EXPECT_EQ(qty->DefaultConstraint().GetScriptValue(), c.expected);
  }

  // A domain's default is quoted for the domain's type.
  TColumnDomain domain(&root);
  domain.dataType.SetTypeName(QStringLiteral("VARCHAR"));
  // The constraint is declared after the domain it points to, so it is destroyed first and does
  // not outlive its owner.
  TKORConstraint domainDefault(&domain);
  domainDefault.SetType(ConstraintType::Default);
  domainDefault.SetValue(QStringLiteral("x"));
  EXPECT_EQ(domainDefault.GetScriptValue(), QStringLiteral("'x'"));
}

// The names are chosen to overlap: Q lies within QTY and ID within PAID. A plain substring search
// would report columns the check does not use.
TEST_F(ConstraintTest, ColumnsOfATableCheckAreWholeIdentifiers) {
  TKORAttribute* paid = table->AddAttribute(QStringLiteral("PAID"));
  TKORAttribute* id = table->AddAttribute(QStringLiteral("ID"));
  TKORAttribute* unitPrice = table->AddAttribute(QStringLiteral("UNIT PRICE"));
  TKORAttribute* kind = table->AddAttribute(QStringLiteral("KIND"));
  TKORConstraint* check = table->AddTableConstraint(ConstraintType::Check, QStringLiteral("CK"));
  struct Case {
    const char* name;
    QString text;
    QStringList ids;
    bool found;
  };
  // The result follows the order of columns in the table and lists a column once: "id > 0 AND qty
  // > id" gives QTY, then ID. Case folding goes beyond ASCII, so the Kelvin sign U+212A matches
  // the K of KIND. An accented letter right after a name does not extend it, so KIND is still
  // found there. A name with a blank must fill its brackets completely.
  const Case cases[] = {
      {"QTY but not Q", "QTY > 0", {QString::number(qty->ID())}, true},
      {"PAID but not ID", "PAID = 1", {QString::number(paid->ID())}, true},
      {"any case, table order", "id > 0 AND qty > id", {QString::number(qty->ID()), QString::number(id->ID())}, true},
      {"quoted identifiers", "\"Q\" < [QTY]", {QString::number(qty->ID()), QString::number(q->ID())}, true},
      {"not inside a literal", "STATUS <> 'QTY'", {}, false},
      {"no column", "1 = 1", {}, false},
      {"a name with a blank", "[UNIT PRICE] > 0", {QString::number(unitPrice->ID())}, true},
      {"a blank name inside a longer one", "[UNIT PRICES] > 0", {}, false},
      {"a letter outside ASCII that folds onto one", QStringLiteral("\u212AIND > 0"), {QString::number(kind->ID())}, true},
      {"beside a letter outside ASCII", QStringLiteral("KIND\u00E9 > QTY"), {QString::number(qty->ID()), QString::number(kind->ID())},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The leftover entry shows that the result list is replaced, not added to, also when no column
    // is found.
    QStringList result{QStringLiteral("stale")};
    EXPECT_EQ(check->GetCheckAttributes(c.text, result), c.found);
    EXPECT_EQ(result, c.ids);
  }

  // Only table checks take their columns from the text.
  QStringList untouched{QStringLiteral("x")};
  // False has two forms. For a column check the method declines before it touches the list, so the
  // caller's entries stay.
  EXPECT_FALSE(qty->CheckConstraint().GetCheckAttributes(QStringLiteral("QTY > 0"), untouched));
  EXPECT_EQ(untouched, QStringList{QStringLiteral("x")});
  TKORConstraint loose(&root);
  loose.SetType(ConstraintType::Check);
  loose.SetLevel(ConstraintLevel::TableConstraint);
  // This one is a table check by type and level, but its owner is the root and not a table, so
  // there are no columns to match. The list is emptied here although the result is again false.
  EXPECT_FALSE(loose.GetCheckAttributes(QStringLiteral("QTY > 0"), untouched));
  EXPECT_TRUE(untouched.isEmpty());
}

// The definition is the readable form of a constraint, built from its type, its columns and its
// value.
TEST_F(ConstraintTest, DefinitionsAndRows) {
  TKORConstraint* unique = table->AddTableConstraint(ConstraintType::Unique, QStringLiteral("UQ"));
  unique->GetAttributeIDs().AddAttribute(*qty);
  unique->GetAttributeIDs().AddAttribute(*q);
  EXPECT_EQ(unique->GetDefinition(), QStringLiteral("UNIQUE (QTY, Q)"));
  table->PK().GetAttributeIDs().AddAttribute(*qty);
  EXPECT_EQ(table->PK().GetDefinition(), QStringLiteral("PRIMARY KEY (QTY)"));
  qty->SetCheckConstraint(QStringLiteral("VALUE > 0"));
  // The definition keeps the word VALUE as written; replacing it with the column name is left to
  // GetScriptValue.
  EXPECT_EQ(qty->CheckConstraint().GetDefinition(), QStringLiteral("CHECK ( VALUE > 0 )"));
  EXPECT_EQ(qty->NotNullConstraint().GetDefinition(), QStringLiteral("NOT NULL"));
  qty->SetDefaultValue(QStringLiteral("0"));
  EXPECT_EQ(qty->DefaultConstraint().GetDefinition(), QStringLiteral("DEFAULT 0"));

  auto* parent = root.New<TColumnTable>(QStringLiteral("PRODUCT"));
  TKORAttribute* code = parent->AddAttribute(QStringLiteral("CODE"));
  // The pair links the parent's CODE to the child's Q. The foreign key belongs to the child table,
  // so its definition lists Q from its own ID list and takes PRODUCT and CODE from the
  // relationship.
  TColumnRelationship* relationship = root.Relate(parent, table, {{code->ID(), q->ID()}});
  relationship->foreignKey.GetAttributeIDs().AddAttribute(*q);
  EXPECT_EQ(relationship->foreignKey.GetDefinition(), QStringLiteral("FOREIGN KEY (Q) REFERENCES PRODUCT (CODE)"));
  EXPECT_EQ(relationship->foreignKey.GetOwnerTable(), table);

  QStringList row{QStringLiteral("old")};
  // The row is filled afresh, so "old" disappears. Its cells are ID, type name, constraint name
  // and definition, in that order.
  unique->FillRow(row);
  EXPECT_EQ(row, (QStringList{QString::number(unique->ID()), "Unique", "UQ", "UNIQUE (QTY, Q)"}));
  EXPECT_EQ(unique->GetFullName(), QStringLiteral("ORDERS.UQ"));
  qty->NotNullConstraint().SetNameTemplate(QStringLiteral("NN_QTY"));
  // A column constraint is qualified by table and column, a table constraint by the table alone.
  EXPECT_EQ(qty->NotNullConstraint().GetFullName(), QStringLiteral("ORDERS.QTY.NN_QTY"));
}

// GetName gives the name template's result only if the target wants names for that kind of
// constraint; otherwise it is empty, even though the template stays set.
TEST_F(ConstraintTest, NamesFollowTheTargetSwitches) {
  table->PK().SetNameTemplate(QStringLiteral("PK_ORDERS"));
  // The column puts the key in force. Without it the model check further down would be silent
  // because the key is absent, and would say nothing about names.
  table->PK().GetAttributeIDs().AddAttribute(*qty);
  EXPECT_EQ(table->PK().GetName(), QStringLiteral("PK_ORDERS"));
  root.settings.enablepkconstraintnames = false;
  // Far too short for PK_ORDERS, so a name check that still looked at the template would report an
  // error.
  root.settings.maxconstraintnamelength = 3;
  EXPECT_EQ(table->PK().GetName(), QString());
  // No name: no name check either.
  TColumnMessages messages;
  table->PK().Check(false, messages.Event());
  EXPECT_TRUE(messages.lines.isEmpty());

  TKORConstraint check(table);
  check.SetType(ConstraintType::Check);
  check.SetLevel(ConstraintLevel::ColumnConstraint);
  check.SetNameTemplate(QStringLiteral("CK"));
  EXPECT_EQ(check.GetName(), QStringLiteral("CK"));
  // This switch covers checks at column level only. The same object gets its name back as soon as
  // its level becomes table.
  root.settings.enablecheckcolumnconstraintnames = false;
  EXPECT_EQ(check.GetName(), QString());
  check.SetLevel(ConstraintLevel::TableConstraint);
  EXPECT_EQ(check.GetName(), QStringLiteral("CK"));
  check.SetType(ConstraintType::Unknown);
  EXPECT_EQ(check.GetName(), QString());
  root.hasTarget = false;
  // The type goes back to Check first, because Unknown already gives an empty name and would hide
  // the effect of the missing target.
  check.SetType(ConstraintType::Check);
  EXPECT_EQ(check.GetName(), QString());
}

// Each statement template comes from a target setting picked by type, while the default name
// template can come from the dictionary settings.
TEST_F(ConstraintTest, TemplatesByType) {
  root.settings.SQLCreateCheckConstraint = QStringLiteral("create check");
  root.settings.SQLAddFKConstraint = QStringLiteral("add fk");
  root.dictionarySettings.SetValue(QStringLiteral("TCCONNAMETEMPLATE"), QStringLiteral("TCK_%tablename%"));
  TKORConstraint constraint(table);
  constraint.SetType(ConstraintType::Check);
  constraint.SetLevel(ConstraintLevel::TableConstraint);
  EXPECT_EQ(constraint.GetCreateTemplate(), QStringLiteral("create check"));
  EXPECT_EQ(constraint.GetDefaultNameTemplate(), QStringLiteral("TCK_%tablename%"));
  constraint.SetLevel(ConstraintLevel::ColumnConstraint);
  // The dictionary entry set above is for table checks. At column level another template applies,
  // so the level has to be set before the name template is asked for.
  EXPECT_EQ(constraint.GetDefaultNameTemplate(), QStringLiteral("CK_%columnname%"));
  constraint.SetType(ConstraintType::ForeignKey);
  // Only the add template was set for foreign keys, and the create template does not fall back on
  // it.
  EXPECT_EQ(constraint.GetCreateTemplate(), QString());
  EXPECT_EQ(constraint.GetAddTemplate(), QStringLiteral("add fk"));
  constraint.SetType(ConstraintType::Unknown);
  EXPECT_EQ(constraint.GetAddTemplate(), QString());
  EXPECT_EQ(constraint.GetDefaultNameTemplate(), QString());

  TKORConstraint* unique = table->AddTableConstraint(ConstraintType::Unique, QStringLiteral("UQ"));
  unique->GetAttributeIDs().AddAttribute(*qty);
  // The expected text still has its placeholders, followed by a bar and the column names, so what
  // is tested is which template and which columns are chosen, not the replacement.
  EXPECT_EQ(unique->GetAddScript(), QStringLiteral("ALTER TABLE %tablename% ADD UNIQUE (%columns%)|QTY"));
}

// A closing bracket inside a bracketed name has to be doubled, or it would end the name early: a]b
// is written [a]]b].
TEST_F(ConstraintTest, BracketedColumnNamesAreEscaped) {
  TKORAttribute* odd = table->AddAttribute(QStringLiteral("a]b"));
  TKORConstraint* unique = table->AddTableConstraint(ConstraintType::Unique, QStringLiteral("UQ"));
  unique->GetAttributeIDs().AddAttribute(*qty);
  unique->GetAttributeIDs().AddAttribute(*odd);
  EXPECT_EQ(unique->GetBracketedAttributeNames(), QStringLiteral("[QTY], [a]]b]"));
}

// Problems of a constraint are reported one by one through the callback, those about columns
// before those about the text.
TEST_F(ConstraintTest, ModelCheckMessages) {
  struct Case {
    const char* name;
    ConstraintType type;
    ConstraintLevel level;
    QString value;
    QStringList ids;
    QString nameTemplate;
    QStringList messages;
  };
  const QString qtyID = QString::number(qty->ID());
  // The long name has 32 characters against a limit of 30. Names are compared without regard to
  // case, so nn_qty clashes with NN_QTY. The primary key has a quote in its name, but without
  // columns it is not in force and nothing is said. The foreign key's ID 1 belongs to no column of
  // this table, and its list is not examined.
  const Case cases[] = {
      {"unique without columns", ConstraintType::Unique, ConstraintLevel::TableConstraint, "", {}, "UQ1",
       {"Error:Unique constraint not linked to an attribute."}},
      // Its columns come from its text, so it has none either.
      {"table check without text", ConstraintType::Check, ConstraintLevel::TableConstraint, "  ", {qtyID}, "CK1",
       {"Error:Check constraint not linked to an attribute.", "Error:Check constraint has no check."}},
      {"unique on a vanished column", ConstraintType::Unique, ConstraintLevel::TableConstraint, "", {qtyID, "99"},
       "UQ1", {"Error:Unique constraint refers to an attribute that does not exist (ID 99)."}},
      {"name too long", ConstraintType::Unique, ConstraintLevel::TableConstraint, "", {qtyID}, "UQ_MUCH_TOO_LONG_NAME_1234567890",
       {"Error:Constraint name \"UQ_MUCH_TOO_LONG_NAME_1234567890\" is too long. Max length is 30."}},
      {"name taken by another constraint in force", ConstraintType::Unique, ConstraintLevel::TableConstraint, "",
       {qtyID}, "nn_qty", {"Error:Constraint name \"nn_qty\" is not unique."}},
      {"column level: only the name", ConstraintType::Check, ConstraintLevel::ColumnConstraint, "x", {}, "CK1", {}},
      {"not in force: nothing", ConstraintType::PrimaryKey, ConstraintLevel::TableConstraint, "", {}, "a'b", {}},
      {"foreign key needs no columns here", ConstraintType::ForeignKey, ConstraintLevel::TableConstraint, "", {"1"},
       "FK1", {}},
  };
  // A not-null constraint only takes part in the name comparison when it is in force, so the flag
  // is set along with the name.
  qty->SetNotNull(true);
  qty->NotNullConstraint().SetNameTemplate(QStringLiteral("NN_QTY"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TKORConstraint* constraint = table->AddTableConstraint(c.type, c.nameTemplate);
    constraint->SetLevel(c.level);
    constraint->SetValue(c.value);
    // The raw texts are assigned through the base class, because AddAttribute needs a real column
    // and could not produce the vanished ID 99.
    static_cast<QStringList&>(constraint->GetAttributeIDs()) = c.ids;
    TColumnMessages messages;
    // The result is true even for rows with errors; with a callback the messages are the sole sign
    // of a problem.
    EXPECT_TRUE(constraint->Check(false, messages.Event()));
    EXPECT_EQ(messages.lines, c.messages);
    // Names such as UQ1 and CK1 occur in several rows. A constraint left in the table would make
    // the next one fail as not unique. The pointer must not be used after this.
    table->TableConstraints().DeleteObject(constraint);
  }

  // Without a callback the first error raises with its text.
  TKORConstraint* unique = table->AddTableConstraint(ConstraintType::Unique, QStringLiteral("UQ"));
  // FAIL leaves the test function at once, so a missing exception is reported here and the catch
  // block is passed by.
  try {
    unique->Check(false, {});
    FAIL() << "no exception";
  } catch (const EKORError& error) {
    EXPECT_EQ(error.Message(), QStringLiteral("Unique constraint not linked to an attribute."));
  }
}

// Property names are matched in any case, and so are the type and level names given as values.
TEST_F(ConstraintTest, PropertiesByName) {
  TKORConstraint* constraint = table->AddTableConstraint(ConstraintType::Unique, QStringLiteral("UQ"));
  EXPECT_EQ(constraint->GetPropertyValue(QStringLiteral("type")), QStringLiteral("Unique"));
  EXPECT_EQ(constraint->GetPropertyValue(QStringLiteral("Level")), QStringLiteral("Table Constraint"));
  constraint->SetPropertyValue(QStringLiteral("Type"), QStringLiteral("primary KEY"));
  EXPECT_EQ(constraint->Type(), ConstraintType::PrimaryKey);
  // A name that is no known type leaves the type as it was; it does not turn it into Unknown, as a
  // bad number in XML does. The level behaves the same with "Row".
  constraint->SetPropertyValue(QStringLiteral("Type"), QStringLiteral("Candidate Key"));
  EXPECT_EQ(constraint->Type(), ConstraintType::PrimaryKey);
  constraint->SetPropertyValue(QStringLiteral("Level"), QStringLiteral("column constraint"));
  EXPECT_EQ(constraint->Level(), ConstraintLevel::ColumnConstraint);
  constraint->SetPropertyValue(QStringLiteral("Level"), QStringLiteral("Row"));
  EXPECT_EQ(constraint->Level(), ConstraintLevel::ColumnConstraint);
  // This property is the constraint's value under another name, so writing it shows up in Value().
  constraint->SetPropertyValue(QStringLiteral("CheckConstraint"), QStringLiteral("A > B"));
  EXPECT_EQ(constraint->Value(), QStringLiteral("A > B"));
  EXPECT_EQ(constraint->GetPropertyValue(QStringLiteral("CheckConstraint")), QStringLiteral("A > B"));
  EXPECT_EQ(constraint->GetPropertyValue(QStringLiteral("ObjectName")), QStringLiteral("UQ"));

  EXPECT_EQ(constraint->GetPropertyState(QStringLiteral("CheckConstraint")), PropertyState::Editable);
  // The state describes what may be edited and does not bar the setter: type and level were both
  // changed by name above.
  EXPECT_EQ(constraint->GetPropertyState(QStringLiteral("Type")), PropertyState::ReadOnly);
  EXPECT_EQ(constraint->GetPropertyState(QStringLiteral("level")), PropertyState::ReadOnly);
  EXPECT_EQ(constraint->GetPropertyState(QStringLiteral("ObjectName")), PropertyState::ReadOnly);
  EXPECT_EQ(constraint->GetPropertyState(QStringLiteral("Description")), PropertyState::Editable);
}

// CheckPropertyValue tests a proposed name and throws an EKORError if it is unfit, without
// changing the constraint.
TEST_F(ConstraintTest, NameCheckBeforeRenaming) {
  qty->SetNotNull(true);
  qty->NotNullConstraint().SetNameTemplate(QStringLiteral("NN_QTY"));
  TKORConstraint* unique = table->AddTableConstraint(ConstraintType::Unique, QStringLiteral("UQ"));
  // A constraint may keep its present name, so the comparison has to leave out the constraint
  // itself.
  EXPECT_NO_THROW(unique->CheckPropertyValue(QStringLiteral("ObjectName"), QStringLiteral("UQ")));
  EXPECT_NO_THROW(unique->CheckPropertyValue(QStringLiteral("Description"), QString()));
  struct Case {
    const char* name;
    QString value;
    QString error;
  };
  // "Nn_Qty" clashes with NN_QTY in spite of its case, and the message repeats the name as it was
  // typed.
  const Case cases[] = {
      {"empty", "", "Constraint name may not be empty."},
      {"taken", "Nn_Qty", "Constraint name \"Nn_Qty\" is not unique."},
      {"invalid characters", "U'Q", "Constraint name \"U'Q\" contains invalid characters."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      unique->CheckPropertyValue(QStringLiteral("ObjectName"), c.value);
      // Unlike FAIL, this records the failure and goes on, so the remaining names are still tried.
      ADD_FAILURE() << "no exception";
    } catch (const EKORError& error) {
      EXPECT_EQ(error.Message(), c.error);
    }
  }

  // A domain's constraint has no table to be unique in: a clear error.
  TColumnDomain domain(&root);
  TKORConstraint domainCheck(&domain);
  domainCheck.SetType(ConstraintType::Check);
  EXPECT_THROW(domainCheck.CheckPropertyValue(QStringLiteral("ObjectName"), QStringLiteral("CK")), EKORError);
}

TEST_F(ConstraintTest, TextSearch) {
  TKORConstraint* check = table->AddTableConstraint(ConstraintType::Check, QStringLiteral("CK_LIMIT"));
  check->SetValue(QStringLiteral("QTY < LIMIT"));
  check->GetAttributeIDs().AddAttribute(*qty);
  TColumnMessages messages;
  // With both flags off, the lower-case text is found in upper-case names and inside a longer one:
  // "limit" matches CK_LIMIT. Hits are reported by place, the name before the check text.
  check->FindText(QStringLiteral("limit"), false, false, messages.Event());
  EXPECT_EQ(messages.lines, (QStringList{"Found:Text found in name of object: CK_LIMIT",
                                         "Found:Text found in check: QTY < LIMIT"}));
  // The collected lines pile up from call to call, so they are cleared before the next search.
  messages.lines.clear();
  check->FindText(QStringLiteral("QTY"), true, true, messages.Event());
  EXPECT_EQ(messages.lines, (QStringList{"Found:Text found in check: QTY < LIMIT",
                                         "Found:Text found in constraint attribute(s): QTY"}));
  messages.lines.clear();
  qty->SetDefaultValue(QStringLiteral("42"));
  qty->DefaultConstraint().FindText(QStringLiteral("42"), false, false, messages.Event());
  // The same value field is labelled by type: "default value" here, "check" for the constraint
  // above.
  EXPECT_EQ(messages.lines, QStringList{"Found:Text found in default value: 42"});
}

// Fixes the exact XML, down to the order of the elements and the line breaks in front of them,
// then reads it back and writes it again.
TEST_F(ConstraintTest, ElementOfAUniqueConstraint) {
  TKORConstraint constraint(table);
  constraint.SetID(5);
  constraint.SetType(ConstraintType::Unique);
  constraint.SetLevel(ConstraintLevel::TableConstraint);
  constraint.SetNameTemplate(QStringLiteral("UQ_1"));
  constraint.GetAttributeIDs().AddAttribute(*qty);
  constraint.GetAttributeIDs().AddAttribute(*q);
  // The expected text below contains the IDs 2 and 3 literally. If the numbering ever changed, the
  // test would stop here with a clear cause.
  ASSERT_EQ(constraint.GetAttributeIDs().GetIDsText(), QStringLiteral("2,3"));
  const QString crlf = QStringLiteral("\r\n");
  const QString expected = crlf + "<CONSTRAINT>" + crlf + "<NAME>UQ_1</NAME>" + crlf + "<NAMETEMPLATE>UQ_1</NAMETEMPLATE>" +
                           crlf + "<ID>5</ID>" + crlf + "<POSNR>0</POSNR>" + crlf + "<SCHEMANAME></SCHEMANAME>" + crlf +
                           "<DESC></DESC>" + crlf + "<CONLEVEL>2</CONLEVEL>" + crlf + "<CONTYPE>2</CONTYPE>" + crlf +
                           "<ATTRIBUTEIDS>" + crlf + "<ATTRIBUTEID>2</ATTRIBUTEID>" + crlf +
                           "<ATTRIBUTEID>3</ATTRIBUTEID>" + crlf + "</ATTRIBUTEIDS>" + crlf + "</CONSTRAINT>";
  EXPECT_EQ(constraint.WriteElement(QString()), expected);

  TKORConstraint read(table);
  // ReadContent takes the children without the enclosing CONSTRAINT element, so that is unwrapped
  // first.
  read.ReadContent(XmlReadOwnElement(QStringLiteral("CONSTRAINT"), expected));
  EXPECT_EQ(read.ID(), 5);
  EXPECT_EQ(read.Type(), ConstraintType::Unique);
  EXPECT_EQ(read.Level(), ConstraintLevel::TableConstraint);
  EXPECT_EQ(read.NameTemplate(), QStringLiteral("UQ_1"));
  EXPECT_EQ(static_cast<const QStringList&>(read.GetAttributeIDs()), (QStringList{"2", "3"}));
  EXPECT_EQ(read.WriteElement(QString()), expected);
}

TEST_F(ConstraintTest, ElementWithBadOrMissingChildren) {
  TKORConstraint constraint(table);
  // Value, type and columns are filled beforehand, so that it shows whether reading resets them or
  // merely overlays them.
  constraint.SetValue(QStringLiteral("x"));
  constraint.SetType(ConstraintType::Check);
  constraint.GetAttributeIDs().append(QStringLiteral("2"));
  // Level and type are stored as numbers. "two" is no number and 77 is out of range, and both end
  // as Unknown without an exception. The unfamiliar element is passed over, and &lt; is decoded to
  // <.
  const QString text = QStringLiteral("<VALUE>A &lt; B</VALUE><CONLEVEL>two</CONLEVEL><CONTYPE>77</CONTYPE>"
                                      "<UNKNOWN>?</UNKNOWN><ATTRIBUTEIDS><ATTRIBUTEID>4</ATTRIBUTEID>"
                                      "<ATTRIBUTEID></ATTRIBUTEID><ATTRIBUTEID>5</ATTRIBUTEID></ATTRIBUTEIDS>");
  EXPECT_NO_THROW(constraint.ReadContent(text));
  EXPECT_EQ(constraint.Value(), QStringLiteral("A < B"));
  EXPECT_EQ(constraint.Level(), ConstraintLevel::Unknown);
  EXPECT_EQ(constraint.Type(), ConstraintType::Unknown);
  // The first empty ID ends the list.
  EXPECT_EQ(static_cast<const QStringList&>(constraint.GetAttributeIDs()), QStringList{"4"});

  // Empty content resets too: the value and columns read a moment ago are gone, since missing
  // children do not keep the old state.
  EXPECT_NO_THROW(constraint.ReadContent(QString()));
  EXPECT_EQ(constraint.Value(), QString());
  EXPECT_TRUE(constraint.GetAttributeIDs().isEmpty());
}

TEST_F(ConstraintTest, CopyTakesColumnsTypeLevelAndValue) {
  TKORConstraint* source = table->AddTableConstraint(ConstraintType::Check, QStringLiteral("CK"));
  source->SetValue(QStringLiteral("QTY > Q"));
  source->GetAttributeIDs().AddAttribute(*qty);
  auto* other = root.New<TColumnTable>(QStringLiteral("OTHER"));
  TKORConstraint copy(other);
  // The ID texts are copied as they are, not translated to columns of the new table. OTHER has no
  // columns, so QTY's ID finds nothing there.
  copy.AssignObject(*source, false);
  EXPECT_EQ(copy.Type(), ConstraintType::Check);
  EXPECT_EQ(copy.Level(), ConstraintLevel::TableConstraint);
  EXPECT_EQ(copy.Value(), QStringLiteral("QTY > Q"));
  EXPECT_EQ(copy.NameTemplate(), QStringLiteral("CK"));
  EXPECT_EQ(static_cast<const QStringList&>(copy.GetAttributeIDs()), QStringList{QString::number(qty->ID())});
  // The copy's columns are looked up in its own table.
  EXPECT_EQ(copy.GetAttributeIDs().OwnerEntity(), other);
}

TEST_F(ConstraintTest, ListsAndCorrespondingConstraints) {
  TKORConstraintsList list(table);
  // The list takes ownership through the unique_ptr and hands back a plain pointer, valid as long
  // as the constraint stays in the list. The ID is taken from this list, so numbers do not clash
  // within it.
  auto add = [&](const QString& name, ConstraintType type) {
    auto constraint = std::make_unique<TKORConstraint>(table);
    constraint->SetID(list.NextID());
    constraint->SetType(type);
    constraint->SetLevel(ConstraintLevel::TableConstraint);
    constraint->SetNameTemplate(name);
    return list.Add(std::move(constraint));
  };
  TKORConstraint* unique = add(QStringLiteral("UQ"), ConstraintType::Unique);
  // The check added next has an empty name as a result, yet an empty name still counts as unique:
  // nameless constraints do not clash with each other.
  root.settings.enablechecktableconstraintnames = false;
  TKORConstraint* check = add(QStringLiteral("CK"), ConstraintType::Check);
  EXPECT_TRUE(list.IsNameUnique(QString(), nullptr));
  EXPECT_FALSE(list.IsNameUnique(QStringLiteral("uq"), nullptr));
  // The second argument is the constraint to leave out, so one can be tested against all the
  // others under its own name.
  EXPECT_TRUE(list.IsNameUnique(QStringLiteral("uq"), unique));
  EXPECT_EQ(check->GetName(), QString());

  // A table constraint corresponds by owner ID, type, level and ID.
  TColumnRoot otherRoot;
  auto* otherTable = otherRoot.New<TColumnTable>(QStringLiteral("ORDERS"));
  // Separate roots number alike, which gives both ORDERS tables the same ID. The comparison relies
  // on this, since the owner's ID is part of it.
  ASSERT_EQ(otherTable->ID(), table->ID());
  TKORConstraint same(otherTable);
  same.SetID(unique->ID());
  same.SetType(ConstraintType::Unique);
  same.SetLevel(ConstraintLevel::TableConstraint);
  EXPECT_EQ(list.FindCorresponding(&same), unique);
  // The ID now fits the check, but the type is still Unique, so neither constraint agrees in full.
  same.SetID(check->ID());
  EXPECT_EQ(list.FindCorresponding(&same), nullptr);

  // A column constraint corresponds by its column: the not-null constraint of
  // attribute 7 matches the one whose owner is 7 and whose first ID is "7".
  TColumnTable* t1 = root.New<TColumnTable>(QStringLiteral("T1"));
  TColumnTable* t2 = otherRoot.New<TColumnTable>(QStringLiteral("T1"));
  TKORAttribute* a = nullptr;
  TKORAttribute* b = nullptr;
  // Both tables get six columns in the same order, so a and b end as the last pair, each with ID
  // 7.
  for (int i = 0; i < 6; ++i) {
    a = t1->AddAttribute(QStringLiteral("A%1").arg(i));
    b = t2->AddAttribute(QStringLiteral("A%1").arg(i));
  }
  ASSERT_EQ(a->ID(), 7);
  // Differs from the column's ID 7 on purpose of the comparison: a column constraint is matched by
  // its column, not by this number.
  a->NotNullConstraint().SetID(4);
  // The first entry has the right type but another column, the second the right column but another
  // type. Only the last one agrees in both.
  const QList<TKORConstraint*> inForce = {&t1->AddAttribute(QStringLiteral("X"))->NotNullConstraint(),
                                          &a->CheckConstraint(), &a->NotNullConstraint()};
  EXPECT_EQ(FindCorrespondingConstraint(inForce, b->NotNullConstraint()), &a->NotNullConstraint());
  EXPECT_EQ(FindCorrespondingConstraint(inForce, b->DefaultConstraint()), nullptr);
  // The owner is still attribute 7, but with no first ID in the list the match has to fail.
  static_cast<QStringList&>(b->NotNullConstraint().GetAttributeIDs()).clear();
  EXPECT_EQ(FindCorrespondingConstraint(inForce, b->NotNullConstraint()), nullptr);
}

TEST_F(ConstraintTest, AttributeIDLists) {
  TKORAttributeIDs ids;
  ids.SetOwnerEntity(table);
  ids.AddAttribute(*q);
  // The list accepts any text, also IDs of no column and texts that are no number. It keeps them,
  // with duplicates and order, and the lookups have to cope.
  ids.append(QStringLiteral("99"));
  ids.append(QStringLiteral("x"));
  ids.AddAttribute(*qty);
  ids.AddAttribute(*q);
  EXPECT_EQ(ids.GetIDsText(), QStringLiteral("3,99,x,2,3"));
  EXPECT_EQ(ids.GetAttribute(0), q);
  // Entry 1 is the unknown ID 99. Index 5 is just past the five entries and -1 before them; all
  // three give a null pointer.
  EXPECT_EQ(ids.GetAttribute(1), nullptr);
  EXPECT_EQ(ids.GetAttribute(5), nullptr);
  EXPECT_EQ(ids.GetAttribute(-1), nullptr);
  // IDs of no column are skipped: no empty name reaches a script.
  EXPECT_EQ(ids.GetNamesText(), QStringLiteral("Q, QTY, Q"));
  EXPECT_EQ(ids.GetQuotedNames(QStringLiteral("\""), QStringLiteral("\"")), QStringLiteral("\"Q\", \"QTY\", \"Q\""));
  // Starts with a null entry to show that GetAttributes replaces the contents of the list it is
  // given.
  QList<TKORAttribute*> attributes{nullptr};
  ids.GetAttributes(attributes);
  EXPECT_EQ(attributes, (QList<TKORAttribute*>{q, qty, q}));
  EXPECT_TRUE(ids.HasUnknownIDs());
  // Removes one occurrence, the first: 3,99,x,2,3 becomes 99,x,2,3. A second call is needed before
  // Q is gone.
  ids.RemoveAttribute(*q);
  EXPECT_EQ(ids.GetIDsText(), QStringLiteral("99,x,2,3"));
  EXPECT_TRUE(ids.ContainsAttribute(*q));
  ids.RemoveAttribute(*q);
  EXPECT_FALSE(ids.ContainsAttribute(*q));

  TKORAttributeIDs empty;
  EXPECT_EQ(empty.GetQuotedNames(QStringLiteral("["), QStringLiteral("]")), QString());
  EXPECT_EQ(empty.WriteToXML(), QStringLiteral("\r\n<ATTRIBUTEIDS>\r\n</ATTRIBUTEIDS>"));
  TKORAttributeIDs read;
  read.ReadFromXML(ids.WriteToXML());
  // Unknown IDs and plain texts survive the round trip, since it is the texts that are stored and
  // not the columns found for them.
  EXPECT_EQ(static_cast<const QStringList&>(read), static_cast<const QStringList&>(ids));
  // Without a table nothing is found.
  EXPECT_EQ(read.GetAttribute(2), nullptr);
  EXPECT_EQ(read.GetNamesText(), QString());
}

// Many lists hold a single ID, and such lists can use one common string list per ID. Sharing must
// not show in the contents, so texts that merely resemble a number have to stay as written.
TEST(AttributeIDs, ListsOfOneIDShareTheirBlockAndReadBackAsWritten) {
  const auto element = [](std::initializer_list<const char*> ids) -> QString {
    QString text = QStringLiteral("<ATTRIBUTEIDS>");
    // An empty text still yields an ATTRIBUTEID element, which the row with "7", "" and "8" needs.
    for (const char* id : ids) text += QStringLiteral("<ATTRIBUTEID>") + QLatin1String(id) + QStringLiteral("</ATTRIBUTEID>");
    return text + QStringLiteral("</ATTRIBUTEIDS>");
  };
  // A list of one ID as written shares the block of that ID's list; any other
  // text of one item, and longer lists, read back exactly.
  struct Case {
    std::initializer_list<const char*> ids;
    QStringList expected;
    bool shared;
  };
  // "007" and " 7" would convert to 7 as numbers, but sharing that block would change their text,
  // so they keep their own. In "7", "", "8" reading stops at the empty ID, which leaves a list of
  // one that is shared again.
  const Case cases[] = {
      {{"7"}, {QStringLiteral("7")}, true},
      {{"0"}, {QStringLiteral("0")}, true},
      {{"007"}, {QStringLiteral("007")}, false},
      {{"-1"}, {QStringLiteral("-1")}, false},
      {{"5000"}, {QStringLiteral("5000")}, false},
      {{" 7"}, {QStringLiteral(" 7")}, false},
      {{"x"}, {QStringLiteral("x")}, false},
      {{"7", "8", "7"}, {QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("7")}, false},
      {{"7", "", "8"}, {QStringLiteral("7")}, true},
      {{}, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(element(c.ids).toStdString());
    TKORAttributeIDs read;
    read.ReadFromXML(element(c.ids));
    EXPECT_EQ(static_cast<const QStringList&>(read), c.expected);
    if (c.shared) {
      // Tests for the same data block, which is stricter than equal contents; an equal copy built
      // separately would fail.
      EXPECT_TRUE(read.isSharedWith(TKORAttributeIDs::SingleIDItems(c.expected.front().toInt())));
    }
  }

  // Set by number the same; changing one shared list leaves the others.
  TKORAttributeIDs first;
  TKORAttributeIDs second;
  first.SetID(12);
  second.SetIDs(QList<int>{12});
  EXPECT_TRUE(first.isSharedWith(second));
  // Qt lists copy on write: appending gives the first list a block of its own, so the second list
  // and the common one still hold 12 alone.
  first.append(QStringLiteral("13"));
  EXPECT_EQ(first.GetIDsText(), QStringLiteral("12,13"));
  EXPECT_EQ(second.GetIDsText(), QStringLiteral("12"));
  EXPECT_EQ(TKORAttributeIDs::SingleIDItems(12), QStringList{QStringLiteral("12")});
  // Negative and large numbers also come back as a proper list of one, so a caller need not test
  // the range first.
  EXPECT_EQ(TKORAttributeIDs::SingleIDItems(-3), QStringList{QStringLiteral("-3")});
  EXPECT_EQ(TKORAttributeIDs::SingleIDItems(70000), QStringList{QStringLiteral("70000")});
}

}  // namespace
