// The bodies of the report's pages (sections of the one document): project
// details, the ER diagram, the list tables and the details sections.

#include "zReportGenerator.h"

#include "zAttribute.h"
#include "zConstraint.h"
#include "zDataDictionary.h"
#include "zDomain.h"
#include "zEntity.h"
#include "zIndex.h"
#include "zRelationship.h"
#include "zReportPage.h"
#include "zSequence.h"
#include "zStrings.h"
#include "zTemplateFiller.h"
#include "zTrigger.h"

#include "zXml.h"

#include <QRegularExpression>

namespace {

QString Escaped(const QString& text) { return HtmlEscape(text); }

// Escaped, with every line break (CR LF, "#13#10" as the model stores it, a
// lone CR or LF as Linux texts have them) shown as one.
QString EscapedLines(const QString& text) {
  // Escaping comes first because the breaks are put in as markup: done afterwards, "<BR>" would
  // itself be escaped and shown as text.
  QString escaped = Escaped(text);
  escaped.replace(QLatin1String("#13#10"), QLatin1String("<BR>"));
  // The pair has to go before the single characters. "a\r\nb" becomes "a<BR>b" here; with the lone
  // CR and LF handled first it would get two breaks.
  escaped.replace(QLatin1String("\r\n"), QLatin1String("<BR>"));
  escaped.replace(u'\r', QLatin1String("<BR>"));
  escaped.replace(u'\n', QLatin1String("<BR>"));
  return escaped;
}

QString YesNo(bool value) { return BoolToYesNo(value); }

// Lets callers name a parent, child or table that may be missing: a null pointer gives an empty
// string, so the cell stays empty and the row keeps its number of cells.
QString NameOf(const TKORNamedObject* object) { return object ? object->GetName() : QString(); }

// Null for a relationship that is not a TKORRelationship. Cardinality, foreign key columns,
// constraint name and rules are read only from that class, so a caller must test the result; the
// three helpers below turn null into an empty string.
const TKORRelationship* AsRelationship(const TKORRelationshipBase& relationship) {
  return dynamic_cast<const TKORRelationship*>(&relationship);
}

QString CardinalityOf(const TKORRelationshipBase& relationship) {
  const TKORRelationship* full = AsRelationship(relationship);
  return full ? CardinalityName(static_cast<int>(full->Cardinality())) : QString();
}

QString ForeignKeyNamesOf(const TKORRelationshipBase& relationship) {
  const TKORRelationship* full = AsRelationship(relationship);
  return full ? full->GetForeignKeyNames() : QString();
}

QString FKConstraintNameOf(const TKORRelationshipBase& relationship) {
  const TKORRelationship* full = AsRelationship(relationship);
  return full ? full->FKConstraint().GetName() : QString();
}

// Splits a fixed caption list at its commas, so no caption can hold a comma itself, and blanks
// around one would stay: "Trigger name,Code" gives the two captions "Trigger name" and "Code". The
// count must match the data cells written for each row, in the logical and the physical form
// alike.
QStringList Captions(const char* list) { return QString::fromLatin1(list).split(u','); }

}  // namespace

// The combination is tested first, since either single test would also hold for a column that is
// both: that one gives "PK,FK", and a column that is neither gives an empty text. Callers put the
// result into a cell unescaped, so these texts must stay free of markup characters.
QString TKORReportGen::KeyText(const TKORAttribute& attribute) {
  const bool primary = attribute.IsPrimaryKey();
  const bool foreign = attribute.IsForeignKey();
  if (primary && foreign) return QStringLiteral("PK,FK");
  if (primary) return QStringLiteral("PK");
  if (foreign) return QStringLiteral("FK");
  return {};
}

// Gives the text for the last column of the constraints table, by type. It is returned raw, with
// names and expressions of the model in it, so the caller has to escape the whole.
QString TKORReportGen::ConstraintText(const TKORConstraint& constraint) {
  const QString names = constraint.GetAttributeIDs().GetNamesText();
  switch (constraint.Type()) {
    case ConstraintType::Check:
    case ConstraintType::Default:
      return constraint.Value();
    case ConstraintType::Unique:
      return QLatin1String("UNIQUE (") % names % u')';
    case ConstraintType::PrimaryKey:
      return QLatin1String("PRIMARY KEY (") % names % u')';
    case ConstraintType::NotNull:
      // Only the column is named, since the constraint's type stands in a cell of its own.
      return names;
    case ConstraintType::ForeignKey: {
      // The columns of a foreign key come from the relationship that owns the constraint, not from
      // the attribute IDs read above. With child column cust_id and parent key id in customer the
      // text is "FOREIGN KEY (cust_id) REFERENCES customer(id)"; an owner of another class, or
      // none, gives an empty text.
      const auto* relationship = dynamic_cast<const TKORRelationship*>(constraint.Owner());
      if (!relationship) return {};
      return QLatin1String("FOREIGN KEY (") % relationship->GetForeignKeyNames() % QLatin1String(") REFERENCES ") %
             NameOf(relationship->GetParentEntity()) % u'(' % relationship->GetParentKeyNames(false) % u')';
    }
    case ConstraintType::Unknown:
      break;
  }
  return {};
}

// ---- Project details and ER diagram ---------------------------------------------------------

void TKORReportGen::ProjectDetailsBody(TReportPage& page) const {
  // A page of its own needs the heading; in the one document the section gets its caption through
  // WriteSection.
  if (!m_oneDocument) ObjectHeading(page, QStringLiteral("Project details"));
  TableStart(page);
  // Only the first row passes a width, in percent. The cells of an HTML table column share their
  // width, so the rows below leave it at 0.
  LabelRow(page, QStringLiteral("Project name"), Escaped(m_project.name), 20);
  // The description can run over several lines, so its breaks are turned into markup; the other
  // values are only escaped.
  LabelRow(page, QStringLiteral("Description"), EscapedLines(m_project.description));
  LabelRow(page, QStringLiteral("Author"), Escaped(m_project.author));
  LabelRow(page, QStringLiteral("Copyright"), Escaped(m_project.copyright));
  LabelRow(page, QStringLiteral("Target DBMS"), Escaped(m_project.targetDbms));
  LabelRow(page, QStringLiteral("Created"), Escaped(m_project.created));
  LabelRow(page, QStringLiteral("Modified"), Escaped(m_project.modified));
  TableEnd(page);
}

// Writes the diagram as an img tag and, on a page of its own, the image map that makes parts of it
// clickable. The map text comes from the settings with markers where the file names of the details
// pages belong; these are filled in here, or their areas taken out.
void TKORReportGen::ERDiagramBody(TReportPage& page) const {
  if (!m_oneDocument) ObjectHeading(page, QLatin1String("ER diagram (") % m_settings.diagramName % u')');
  // No image (no diagram of that name, or its size was not confirmed): the
  // page says nothing rather than show an image that is not there.
  if (m_settings.imageFile.isEmpty()) return;
  // The tag is left open: the plain image closes it with ">", the mapped one adds the usemap
  // attribute first.
  const QString image = QLatin1String("<img alt=\"\" src=\"") % Escaped(m_settings.imageFile) %
                        QLatin1String("\" height=\"") % QString::number(m_settings.imageHeight) %
                        QLatin1String("\" width=\"") % QString::number(m_settings.imageWidth) %
                        QLatin1String("\" border=\"0\"");
  // The areas lead to the files of the details pages, which the one document does not have, so it
  // gets the plain image even when there is a map.
  if (m_settings.imageMap.isEmpty() || m_oneDocument) {
    page.Line(image % u'>');
    return;
  }
  // The name after "#" has to be the one the map element in imageMap carries, or the browser does
  // not connect the image with its areas.
  page.Line(image % QLatin1String(" usemap=\"#QUINTOR_MAP\">"));
  QString map = m_settings.imageMap;
  // An area may only lead to a page the report writes.
  const struct {
    TKind kind;
    QLatin1String marker;
  } targets[] = {{TKind::Entities, QLatin1String("<entfile>")},
                 {TKind::Relationships, QLatin1String("<relfile>")}};
  for (const auto& target : targets) {
    if (DetailsOn(target.kind)) {
      // With the details file "tables.html", href="<entfile>#A" becomes href="tables.html#A"; the
      // anchor after "#" stays as it is. The file name is escaped because it lands inside an
      // attribute.
      map.replace(target.marker, Escaped(Texts(target.kind).detailsFile), Qt::CaseInsensitive);
    } else {
      // Without details pages for this kind its areas are removed whole. "[^>]*" cannot run past
      // the end of a tag, which keeps the match inside one area. The pattern ends in the closing
      // quote and ">", so it needs href to be the last attribute of the area.
      const QRegularExpression area(QLatin1String("<area [^>]*href=\"") +
                                        QRegularExpression::escape(target.marker) + QLatin1String("#[^\"]*\">"),
                                    QRegularExpression::CaseInsensitiveOption);
      map.remove(area);
    }
  }
  page.Line(map);
}

// ---- List tables ----------------------------------------------------------------------------

void TKORReportGen::ListTable(TReportPage& page, TKind kind) const {
  const QList<TKORNamedObject*> objects = Objects(kind);
  // No objects: not even the header row.
  if (objects.isEmpty()) {
    page.EndLine();
    return;
  }
  const bool logical = m_definition.logical;
  TableStart(page);
  // Each case casts the objects without a check and relies on Objects(kind) to return only objects
  // of that kind. The cells of a row must follow the captions one for one: attributes have five in
  // the logical form and six in the physical one, which adds the domain.
  switch (kind) {
    case TKind::Entities:
      HeaderRow(page, Captions(logical ? "Entity name,Primary key attributes,# Attributes,Description"
                                       : "Entity name,Primary key constraint,Primary key columns,# Columns,Description"));
      for (TKORNamedObject* object : objects) {
        const auto& entity = static_cast<const TKOREntity&>(*object);
        const TKORConstraint& key = entity.PKConstraint();
        // Text() only appends, so the whole row builds up as one line until Line ends it after the
        // last cell; the buffer is not flushed in between.
        page.Text() += u"<tr>";
        DataCell(page, Escaped(entity.GetName()), DetailsLink(kind, &entity));
        // The key object is there even for an entity without primary key columns, so its name is
        // shown only when it has some. The cell itself is written either way, or the cells after
        // it would move one column to the left.
        if (!logical) DataCell(page, key.AttributeIDItems().isEmpty() ? QString() : Escaped(key.GetName()));
        DataCell(page, Escaped(key.GetAttributeIDs().GetNamesText()));
        DataCell(page, QString::number(entity.Attributes().Count()));
        DataCell(page, Escaped(entity.Description()));
        page.Line(u"</tr>");
      }
      break;
    case TKind::Attributes:
      HeaderRow(page, Captions(logical ? "Attribute name,Entity name,Key,Data type,Not null"
                                       : "Column name,Table name,Key,Data type,Domain,Not null"));
      for (TKORNamedObject* object : objects) {
        const auto& attribute = static_cast<const TKORAttribute&>(*object);
        const TKORTable* entity = attribute.GetEntity();
        page.Text() += u"<tr>";
        DataCell(page, Escaped(attribute.GetName()), DetailsLink(kind, &attribute));
        DataCell(page, Escaped(NameOf(entity)), DetailsLink(TKind::Entities, entity));
        DataCell(page, KeyText(attribute));
        if (logical) {
          DataCell(page, Escaped(attribute.GetDataType().ListName()));
        } else {
          DataCell(page, Escaped(attribute.GetDataType().GetTypeText()));
          DataCell(page, Escaped(attribute.GetDomainName()));
        }
        DataCell(page, YesNo(attribute.IsNotNull()));
        page.Line(u"</tr>");
      }
      break;
    case TKind::Relationships:
      HeaderRow(page, Captions(logical ? "Relationship name,Type,Parent entity,Child entity,Cardinality"
                                       : "FK constraint name,Parent table,Child table,Cardinality"));
      for (TKORNamedObject* object : objects) {
        const auto& relationship = static_cast<const TKORRelationshipBase&>(*object);
        const QString link = DetailsLink(kind, &relationship);
        page.Text() += u"<tr>";
        if (logical) {
          DataCell(page, Escaped(relationship.GetName()), link);
          DataCell(page, RelationshipKindName(static_cast<int>(relationship.RelationshipType())));
        } else {
          // The physical form names the foreign key constraint and drops the type, which makes
          // four cells against five in the logical form.
          DataCell(page, Escaped(FKConstraintNameOf(relationship)), link);
        }
        DataCell(page, Escaped(NameOf(relationship.GetParentEntity())));
        DataCell(page, Escaped(NameOf(relationship.GetChildEntity())));
        DataCell(page, CardinalityOf(relationship));
        page.Line(u"</tr>");
      }
      break;
    case TKind::Domains:
      HeaderRow(page, Captions("Domain name,Data type,Check,Default,Description"));
      for (TKORNamedObject* object : objects) {
        const auto& domain = static_cast<const TKORDomain&>(*object);
        page.Text() += u"<tr>";
        DataCell(page, Escaped(domain.GetName()), DetailsLink(kind, &domain));
        DataCell(page, Escaped(logical ? domain.DataType().ListName() : domain.DataType().GetTypeText()));
        DataCell(page, Escaped(domain.GetCheckConstraint()));
        DataCell(page, Escaped(domain.GetDefaultValue()));
        DataCell(page, Escaped(domain.Description()));
        page.Line(u"</tr>");
      }
      break;
    case TKind::Views:
    case TKind::Procedures:
    // These three differ only in the first caption: name and description are read through the
    // common class TKORDatabaseObject, and code or sequence values appear only in the details
    // sections.
    case TKind::Sequences: {
      const char* header = kind == TKind::Views        ? "View name,Description"
                           : kind == TKind::Procedures ? "Procedure name,Description"
                                                       : "Sequence name,Description";
      HeaderRow(page, Captions(header));
      for (TKORNamedObject* object : objects) {
        const auto& named = static_cast<const TKORDatabaseObject&>(*object);
        page.Text() += u"<tr>";
        DataCell(page, Escaped(named.GetName()), DetailsLink(kind, &named));
        DataCell(page, Escaped(named.Description()));
        page.Line(u"</tr>");
      }
      break;
    }
  }
  TableEnd(page);
}

// ---- Details sections -----------------------------------------------------------------------

void TKORReportGen::DetailsSection(TReportPage& page, TKind kind, TKORNamedObject* object) const {
  // The anchor goes before the heading, so that a link lands with the heading in view. It has to
  // be the same text the links are built from, or they lead nowhere.
  AnchorLine(page, Anchor(object));
  // The kind alone decides the unchecked cast, so it must be the one the object was listed under.
  // The entity is passed on non-const because its constraints table takes it that way.
  switch (kind) {
    case TKind::Entities:
      EntitySection(page, static_cast<TKOREntity&>(*object));
      break;
    case TKind::Attributes:
      AttributeSection(page, static_cast<const TKORAttribute&>(*object));
      break;
    case TKind::Relationships:
      RelationshipSection(page, static_cast<const TKORRelationshipBase&>(*object));
      break;
    case TKind::Domains:
      DomainSection(page, static_cast<const TKORDomain&>(*object));
      break;
    case TKind::Views:
      CodeObjectSection(page, *object, true);
      break;
    case TKind::Procedures:
      CodeObjectSection(page, *object, false);
      break;
    case TKind::Sequences:
      SequenceSection(page, static_cast<const TKORSequence&>(*object));
      break;
  }
}

void TKORReportGen::EntitySection(TReportPage& page, TKOREntity& entity) const {
  const bool logical = m_definition.logical;
  ObjectHeading(page, (logical ? QLatin1String("Entity: ") : QLatin1String("Table: ")) + entity.GetName());
  DetailsHeading(page, logical ? QStringLiteral("Entity details:") : QStringLiteral("Table details:"));
  TableStart(page);
  LabelRow(page, QStringLiteral("Description"), Escaped(entity.Description()), 20);
  if (m_pkNames) LabelRow(page, QStringLiteral("Primary key constraint name"), Escaped(entity.PKConstraint().GetName()));
  TableEnd(page);
  // This heading stands even for a table without columns, for which EntityAttributesTable writes
  // just an empty line. The tables after it write their own headings and leave out heading and
  // table when they have nothing to list.
  DetailsHeading(page, logical ? QStringLiteral("Attributes:") : QStringLiteral("Columns:"));
  EntityAttributesTable(page, entity);
  EntityRelationshipsTable(page, entity);
  if (On(TKORReportOption::Indexes)) EntityIndexesTable(page, entity);
  if (On(TKORReportOption::TableConstraints) || On(TKORReportOption::AllConstraints))
    EntityConstraintsTable(page, entity);
  if (On(TKORReportOption::Triggers)) EntityTriggersTable(page, entity);
}

void TKORReportGen::EntityAttributesTable(TReportPage& page, const TKOREntity& entity) const {
  if (entity.Attributes().IsEmpty()) {
    page.EndLine();
    return;
  }
  const bool logical = m_definition.logical;
  TableStart(page);
  // Five cells in the logical form, seven in the physical one, where the description gives way to
  // domain, check and default.
  HeaderRow(page, Captions(logical ? "Key,Attribute name,Data type,Not null,Description"
                                   : "Key,Column name,Data type,Domain,Not null,Check,Default"));
  // In the table's own order, never sorted.
  for (const TKORNamedObject* child : entity.Attributes()) {
    const auto& attribute = static_cast<const TKORAttribute&>(*child);
    page.Text() += u"<tr>";
    DataCell(page, KeyText(attribute));
    DataCell(page, Escaped(attribute.GetName()), DetailsLink(TKind::Attributes, &attribute));
    if (logical) {
      DataCell(page, Escaped(attribute.GetDataType().ListName()));
      DataCell(page, YesNo(attribute.IsNotNull()));
      DataCell(page, Escaped(attribute.Description()));
    } else {
      DataCell(page, Escaped(attribute.GetDataType().GetTypeText()));
      DataCell(page, Escaped(attribute.GetDomainName()));
      DataCell(page, YesNo(attribute.IsNotNull()));
      DataCell(page, Escaped(attribute.GetCheckConstraint()));
      DataCell(page, Escaped(attribute.GetDefaultValue()));
    }
    page.Line(u"</tr>");
  }
  TableEnd(page);
}

void TKORReportGen::EntityRelationshipsTable(TReportPage& page, const TKOREntity& entity) const {
  // Those from the table, then those into it: a relationship of the table
  // with itself is listed twice.
  QList<TKORRelationshipBase*> relationships;
  // The lookups by ID return connections, and the cast drops those that are not relationships. For
  // an entity that is the parent in r1 and the child in r2 the list is r1, r2 before sorting.
  for (const bool asParent : {true, false})
    for (TKORConnection* connection : asParent ? m_dictionary.ConnectionsByParent(entity.ID())
                                               : m_dictionary.ConnectionsByChild(entity.ID()))
      if (auto* relationship = dynamic_cast<TKORRelationshipBase*>(connection)) relationships.append(relationship);
  if (relationships.isEmpty()) return;
  // Sorting comes after both groups are joined, so with the sort option on, outgoing and incoming
  // relationships mix by name.
  SortIfAsked(relationships);
  const bool logical = m_definition.logical;
  DetailsHeading(page, QStringLiteral("Relationships:"));
  TableStart(page);
  HeaderRow(page, Captions(logical ? "Relationship name,Type,Parent,Child,Cardinality,Description"
                                   : "FK constraint name,Parent,Parent columns,Child,Child columns,Cardinality"));
  for (const TKORRelationshipBase* relationship : std::as_const(relationships)) {
    page.Text() += u"<tr>";
    if (logical) {
      DataCell(page, Escaped(relationship->GetName()));
      DataCell(page, RelationshipKindName(static_cast<int>(relationship->RelationshipType())));
      DataCell(page, Escaped(NameOf(relationship->GetParentEntity())));
      DataCell(page, Escaped(NameOf(relationship->GetChildEntity())));
      DataCell(page, CardinalityOf(*relationship));
      DataCell(page, Escaped(relationship->Description()));
    } else {
      DataCell(page, Escaped(FKConstraintNameOf(*relationship)));
      DataCell(page, Escaped(NameOf(relationship->GetParentEntity())));
      // The parent's key columns are read from the base class, while the child's columns and the
      // constraint name exist only for a TKORRelationship and are left empty for others.
      DataCell(page, Escaped(relationship->GetParentKeyNames(false)));
      DataCell(page, Escaped(NameOf(relationship->GetChildEntity())));
      DataCell(page, Escaped(ForeignKeyNamesOf(*relationship)));
      DataCell(page, CardinalityOf(*relationship));
    }
    page.Line(u"</tr>");
  }
  TableEnd(page);
}

void TKORReportGen::EntityIndexesTable(TReportPage& page, const TKOREntity& entity) const {
  QList<TKORIndex*> indexes;
  // Fills the typed list that the sort and the loop work on. The return on an empty list comes
  // before the heading, so no heading is left without a table.
  entity.Indexes().GetObjectsOfClass(indexes);
  if (indexes.isEmpty()) return;
  SortIfAsked(indexes);
  DetailsHeading(page, QStringLiteral("Indexes:"));
  TableStart(page);
  HeaderRow(page, Captions("Index name,Index columns,Type,Sort order"));
  for (const TKORIndex* index : std::as_const(indexes)) {
    page.Text() += u"<tr>";
    DataCell(page, Escaped(index->GetName()));
    DataCell(page, Escaped(index->AttributeIDs().GetNamesText()));
    DataCell(page, Escaped(index->IndexType()));
    DataCell(page, Escaped(index->SortOption()));
    page.Line(u"</tr>");
  }
  TableEnd(page);
}

void TKORReportGen::EntityConstraintsTable(TReportPage& page, TKOREntity& entity) const {
  QList<TKORConstraint*> constraints = entity.GetConstraints();
  if (constraints.isEmpty()) return;
  SortIfAsked(constraints);
  DetailsHeading(page, QStringLiteral("Constraints:"));
  TableStart(page);
  HeaderRow(page, Captions("Constraint name,Type,Level,Constraint"));
  for (const TKORConstraint* constraint : std::as_const(constraints)) {
    page.Text() += u"<tr>";
    DataCell(page, Escaped(constraint->GetName()));
    DataCell(page, ConstraintTypeName(static_cast<int>(constraint->Type())));
    DataCell(page, ConstraintLevelName(static_cast<int>(constraint->Level())));
    // Escaped as a whole, because ConstraintText returns raw text: a check such as "a < b" would
    // otherwise put a bare "<" into the page.
    DataCell(page, Escaped(ConstraintText(*constraint)));
    page.Line(u"</tr>");
  }
  TableEnd(page);
}

void TKORReportGen::EntityTriggersTable(TReportPage& page, const TKOREntity& entity) const {
  QList<TKORTrigger*> triggers;
  entity.Triggers().GetObjectsOfClass(triggers);
  if (triggers.isEmpty()) return;
  SortIfAsked(triggers);
  DetailsHeading(page, QStringLiteral("Triggers:"));
  TableStart(page);
  HeaderRow(page, Captions("Trigger name,Code"));
  // One filler, built on the settings of the model's database, serves all triggers of the table.
  const TKORTemplateFiller filler(&m_dictionary.DatabaseSettings());
  for (TKORTrigger* trigger : std::as_const(triggers)) {
    page.Text() += u"<tr>";
    DataCell(page, Escaped(trigger->GetName()));
    DataCell(page, EscapedLines(filler.TriggerCode(*trigger)));
    page.Line(u"</tr>");
  }
  TableEnd(page);
}

void TKORReportGen::AttributeSection(TReportPage& page, const TKORAttribute& attribute) const {
  const bool logical = m_definition.logical;
  const TKORTable* entity = attribute.GetEntity();
  ObjectHeading(page, (logical ? QLatin1String("Attribute: ") : QLatin1String("Column: ")) + attribute.GetName());
  DetailsHeading(page, logical ? QStringLiteral("Attribute details:") : QStringLiteral("Column details:"));
  TableStart(page);
  LabelRow(page, logical ? QStringLiteral("Entity name") : QStringLiteral("Table name"), Escaped(NameOf(entity)), 30,
           DetailsLink(TKind::Entities, entity));
  LabelRow(page, QStringLiteral("Description"), Escaped(attribute.Description()));
  LabelRow(page, QStringLiteral("Primary key"), YesNo(attribute.IsPrimaryKey()));
  QList<TKORAttribute*> referenced;
  // Fills the list passed in. The names are joined before they are escaped, so two referenced
  // columns id and code show as "id,code"; a column that refers to nothing still gets the row,
  // with an empty value.
  attribute.GetReferencedAttributes(referenced);
  QStringList referencedNames;
  for (const TKORAttribute* parentKey : std::as_const(referenced)) referencedNames.append(NameOf(parentKey));
  LabelRow(page, QStringLiteral("Refers to"), Escaped(referencedNames.join(u',')));
  if (logical) {
    LabelRow(page, QStringLiteral("Data type"), Escaped(attribute.GetDataType().ListName()));
  } else {
    LabelRow(page, QStringLiteral("Data type"), Escaped(attribute.GetDataTypeText()));
    LabelRow(page, QStringLiteral("Script data type"), Escaped(attribute.GetDataType().GetTypeText()));
  }
  LabelRow(page, QStringLiteral("Domain"), Escaped(attribute.GetDomainName()));
  TableEnd(page);

  // A column need not have a constraint object of the kind asked for. Null then gives an empty
  // name, and the row is still written.
  const auto ownName = [](const TKORConstraint* constraint) { return constraint ? constraint->GetName() : QString(); };
  DetailsHeading(page, QStringLiteral("Constraints:"));
  TableStart(page);
  LabelRow(page, QStringLiteral("Not null"), YesNo(attribute.IsNotNull()), 30);
  // Constraint names are shown only in the physical form, and each kind only when its own flag is
  // set; the check and default names below follow the same rule.
  if (!logical && m_notNullNames)
    LabelRow(page, QStringLiteral("Not null constraint name"), Escaped(ownName(attribute.NotNullConstraintIfAny())));
  LabelRow(page, QStringLiteral("Check"), Escaped(attribute.GetCheckConstraint()));
  if (!logical && m_checkNames)
    LabelRow(page, QStringLiteral("Check constraint name"), Escaped(ownName(attribute.CheckConstraintIfAny())));
  LabelRow(page, QStringLiteral("Default"), Escaped(attribute.GetDefaultValue()));
  if (!logical && m_defaultNames)
    LabelRow(page, QStringLiteral("Default constraint name"), Escaped(ownName(attribute.DefaultConstraintIfAny())));
  TableEnd(page);
}

void TKORReportGen::RelationshipSection(TReportPage& page, const TKORRelationshipBase& relationship) const {
  // All rows are written for any class of relationship. For one that is not a TKORRelationship,
  // cardinality and both rules stay empty and the child row ends in empty brackets, as in "orders
  // ()".
  const TKORRelationship* full = AsRelationship(relationship);
  ObjectHeading(page, QLatin1String("Relationship: ") + relationship.GetName());
  DetailsHeading(page, QStringLiteral("Relationship details:"));
  TableStart(page);
  LabelRow(page, QStringLiteral("Description"), Escaped(relationship.Description()), 20);
  LabelRow(page, QStringLiteral("Type"), RelationshipKindName(static_cast<int>(relationship.RelationshipType())));
  LabelRow(page, QStringLiteral("Cardinality"), CardinalityOf(relationship));
  LabelRow(page, QStringLiteral("Parent"),
           Escaped(NameOf(relationship.GetParentEntity()) % QLatin1String(" (") %
                   relationship.GetParentKeyNames(false) % u')'));
  LabelRow(page, QStringLiteral("Child"),
           Escaped(NameOf(relationship.GetChildEntity()) % QLatin1String(" (") % ForeignKeyNamesOf(relationship) %
                   u')'));
  LabelRow(page, QStringLiteral("Update rule"),
           full ? ReferentialActionName(static_cast<int>(full->UpdateRule())) : QString());
  LabelRow(page, QStringLiteral("Delete rule"),
           full ? ReferentialActionName(static_cast<int>(full->DeleteRule())) : QString());
  TableEnd(page);
}

void TKORReportGen::DomainSection(TReportPage& page, const TKORDomain& domain) const {
  const bool logical = m_definition.logical;
  ObjectHeading(page, QLatin1String("Domain: ") + domain.GetName());
  DetailsHeading(page, QStringLiteral("Domain details:"));
  TableStart(page);
  LabelRow(page, QStringLiteral("Description"), Escaped(domain.Description()), 20);
  LabelRow(page, QStringLiteral("Data type"),
           Escaped(logical ? domain.DataType().ListName() : domain.DataType().GetTypeText()));
  LabelRow(page, QStringLiteral("Check"), Escaped(domain.GetCheckConstraint()));
  LabelRow(page, QStringLiteral("Default"), Escaped(domain.GetDefaultValue()));
  TableEnd(page);
  // Written even when no column follows the domain: the header row alone.
  DetailsHeading(page, QStringLiteral("Domain usage:"));
  TableStart(page);
  HeaderRow(page, {logical ? QStringLiteral("Attributes") : QStringLiteral("Columns")});
  // For a domain ID without an entry, value() returns an empty list and adds nothing to the hash,
  // so the loop does not run. The hash has to be filled before the sections are written; its
  // order, table by table, is kept here whatever the sort option says.
  for (const TKORAttribute* attribute : m_domainUsers.value(domain.ID())) {
    page.Text() += u"<tr>";
    // The anchor serves as the text because it holds the table's name too: columns of different
    // tables may share a name, and the plain name would not tell them apart.
    DataCell(page, Escaped(Anchor(attribute)), DetailsLink(TKind::Attributes, attribute));
    page.Line(u"</tr>");
  }
  TableEnd(page);
}

void TKORReportGen::CodeObjectSection(TReportPage& page, const TKORNamedObject& object, bool view) const {
  // Views and procedures share this section through their common class. The cast is unchecked, and
  // the flag has to fit the object, since it picks both the wording and the filler's method.
  const auto& code = static_cast<const TKORCodeObject&>(object);
  ObjectHeading(page, (view ? QLatin1String("View: ") : QLatin1String("Procedure: ")) + code.GetName());
  DetailsHeading(page, view ? QStringLiteral("View details:") : QStringLiteral("Procedure details:"));
  TableStart(page);
  LabelRow(page, QStringLiteral("Description"), Escaped(code.Description()), 20);
  // The code as the script holds it: its own name in place of "%viewname%".
  const TKORTemplateFiller filler(&m_dictionary.DatabaseSettings());
  LabelRow(page, QStringLiteral("Code"), EscapedLines(view ? filler.ViewCode(code) : filler.ProcedureCode(code)));
  TableEnd(page);
}

void TKORReportGen::SequenceSection(TReportPage& page, const TKORSequence& sequence) const {
  ObjectHeading(page, QLatin1String("Sequence: ") + sequence.GetName());
  DetailsHeading(page, QStringLiteral("Sequence details:"));
  TableStart(page);
  LabelRow(page, QStringLiteral("Description"), Escaped(sequence.Description()), 20);
  LabelRow(page, QStringLiteral("Seed"), QString::number(sequence.Seed()));
  LabelRow(page, QStringLiteral("Increment"), QString::number(sequence.Increment()));
  // Pointers to the sequence's own strings, used only while the sequence is at hand. An empty one
  // gets no row: with only Min and Cache set, the table ends in those two rows. Seed and increment
  // are numbers and are shown in any case.
  const std::pair<const char*, const QString*> optional[] = {{"Min", &sequence.Min()},
                                                             {"Max", &sequence.Max()},
                                                             {"Cache", &sequence.Cache()},
                                                             {"Cycle", &sequence.Cycle()},
                                                             {"Order", &sequence.Order()}};
  for (const auto& [caption, value] : optional)
    if (!value->isEmpty()) LabelRow(page, QLatin1String(caption), Escaped(*value));
  TableEnd(page);
}
