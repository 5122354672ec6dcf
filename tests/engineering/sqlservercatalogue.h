#pragma once

// One small SQL Server database recorded twice for the SQLite stand-in of the
// SQL Server connection: as SQL Server 2008 fills its catalogue views (the
// tables of the schema "sys"), and as SQL Server 2000 fills its system tables
// (sysobjects, syscolumns, ...), with the answers of the metadata functions
// the 2000 reading calls.

#include "cataloguefixture.h"

#include <QString>
#include <QVariant>

namespace SQLServerCatalogue {

using TRow = QVariantList;
inline const QVariant kNull;

// An inline default with an " AS " of its own.
inline const char kBornDefault[] = "(CAST(floor(CAST(getdate() AS float)) AS datetime))";

// A trigger longer than one syscomments piece, with tabs and CR LF lines.
inline QString LongTrigger() {
  QString text = QStringLiteral("CREATE TRIGGER TR_customer ON customer AFTER INSERT AS\r\nBEGIN\r\n");
  for (int i = 0; i < 200; ++i)
    text += QStringLiteral("\tUPDATE customer SET note = N'line %1 of a long trigger' WHERE id = 0;\r\n").arg(i);
  return text + QStringLiteral("END\r\n");
}

// The columns each view has in the fixture: those the import reads and a few
// it does not.
inline const TestSupport::TCatalogueView kViews[] = {
    {"tables", "object_id, name, schema_id, is_ms_shipped"},
    {"objects", "object_id, name, type, parent_object_id, is_ms_shipped"},
    {"types",
     "user_type_id, system_type_id, name, max_length, precision, scale, is_nullable, is_user_defined,"
     " default_object_id, rule_object_id, collation_name"},
    {"columns",
     "object_id, column_id, name, user_type_id, system_type_id, max_length, precision, scale, is_nullable,"
     " is_identity, default_object_id, is_computed, rule_object_id"},
    {"default_constraints", "object_id, name, parent_object_id, parent_column_id, definition"},
    {"sql_modules", "object_id, definition"},
    {"identity_columns", "object_id, column_id, name, seed_value, increment_value, last_value"},
    {"extended_properties", "class, major_id, minor_id, name, value"},
    {"indexes", "object_id, index_id, name, type, type_desc, is_unique, is_primary_key, is_unique_constraint"},
    {"index_columns", "object_id, index_id, index_column_id, column_id, key_ordinal, is_descending_key,"
                      " is_included_column"},
    {"check_constraints", "object_id, name, parent_object_id, parent_column_id, definition, is_system_named"},
    {"foreign_keys",
     "object_id, name, parent_object_id, referenced_object_id, delete_referential_action_desc,"
     " update_referential_action_desc"},
    {"foreign_key_columns",
     "constraint_object_id, constraint_column_id, parent_object_id, parent_column_id, referenced_object_id,"
     " referenced_column_id"},
};


// Rows of the database (object IDs: tables 100.., defaults 900.., modules
// 700..):
//   customer (id int IDENTITY key, name nvarchar(50) not null default 'it''s',
//             note nvarchar(max), balance decimal(10,2) default ((0)) check,
//             created datetime default (getdate()), born datetime default
//             (the day of getdate()), an " AS " inside, credit money2 (user type)); unique
//             constraint on name; index on (created DESC, name); trigger
//   orders   (order_id, line_no key, with the rule r_positive bound, cust_id
//             -> customer on delete set null)
//   items    (order_id, line_no, item_no key, total computed; (order_id,
//             line_no) -> orders on delete cascade, its columns listed out of
//             order)
//   audit_log, not selected, with its trigger and a key to customer
//   money2: decimal(12,2) with a bound default and a rule
//   v_customer view, p_close procedure, f_total function, p_secret encrypted
inline const TestSupport::TCatalogueRows kSchema = {
    {"tables", {{100, "customer", 1, 0}, {200, "orders", 1, 0}, {300, "items", 1, 0}, {400, "audit_log", 1, 0}}},
    {"objects",
     {{100, "customer", "U", 0, 0},         {200, "orders", "U", 0, 0},
      {300, "items", "U", 0, 0},            {400, "audit_log", "U", 0, 0},
      {901, "DF_customer_name", "D", 100, 0}, {902, "DF_customer_balance", "D", 100, 0},
      {903, "DF_customer_created", "D", 100, 0}, {904, "DF_customer_born", "D", 100, 0},
      {910, "d_zero", "D", 0, 0},           {911, "r_positive", "R", 0, 0},
      {701, "TR_customer", "TR", 100, 0},   {702, "TR_audit", "TR", 400, 0},
      {703, "p_close", "P", 0, 0},          {704, "f_total", "FN", 0, 0},
      {705, "v_customer", "V", 0, 0},       {706, "dt_properties_proc", "P", 0, 1},
      {707, "p_secret", "P", 0, 0}}},
    {"types",
     {{56, 56, "int", 4, 10, 0, 1, 0, 0, 0, kNull},
      {231, 231, "nvarchar", 8000, 0, 0, 1, 0, 0, 0, "SQL_Latin1_General_CP1_CI_AS"},
      {106, 106, "decimal", 17, 38, 38, 1, 0, 0, 0, kNull},
      {61, 61, "datetime", 8, 23, 3, 1, 0, 0, 0, kNull},
      {257, 106, "money2", 9, 12, 2, 1, 1, 910, 911, kNull}}},
    {"columns",
     {{100, 2, "name", 231, 231, 100, 0, 0, 0, 0, 901, 0, 0},
      {100, 1, "id", 56, 56, 4, 10, 0, 0, 1, 0, 0, 0},
      {100, 3, "note", 231, 231, -1, 0, 0, 1, 0, 0, 0, 0},
      {100, 4, "balance", 106, 106, 9, 10, 2, 1, 0, 902, 0, 0},
      {100, 5, "created", 61, 61, 8, 23, 3, 1, 0, 903, 0, 0},
      {100, 6, "born", 61, 61, 8, 23, 3, 1, 0, 904, 0, 0},
      {100, 7, "credit", 257, 106, 9, 12, 2, 1, 0, 910, 0, 911},
      {200, 1, "order_id", 56, 56, 4, 10, 0, 0, 0, 0, 0, 0},
      {200, 2, "line_no", 56, 56, 4, 10, 0, 0, 0, 0, 0, 911},
      {200, 3, "cust_id", 56, 56, 4, 10, 0, 1, 0, 0, 0, 0},
      {300, 1, "order_id", 56, 56, 4, 10, 0, 0, 0, 0, 0, 0},
      {300, 2, "line_no", 56, 56, 4, 10, 0, 0, 0, 0, 0, 0},
      {300, 3, "item_no", 56, 56, 4, 10, 0, 0, 0, 0, 0, 0},
      {300, 4, "total", 56, 56, 4, 10, 0, 1, 0, 0, 1, 0},
      {400, 1, "customer_id", 56, 56, 4, 10, 0, 1, 0, 0, 0, 0}}},
    {"default_constraints",
     {{901, "DF_customer_name", 100, 2, "(N'it''s')"},
      {902, "DF_customer_balance", 100, 4, "((0))"},
      {903, "DF_customer_created", 100, 5, "(getdate())"},
      {904, "DF_customer_born", 100, 6, kBornDefault}}},
    {"sql_modules",
     {{910, "CREATE DEFAULT d_zero AS 0\r\n"},
      {911, "CREATE RULE r_positive AS @value >= 0"},
      {701, LongTrigger()},
      {702, "CREATE TRIGGER TR_audit ON audit_log AFTER INSERT AS SELECT 1"},
      {703, "CREATE PROCEDURE p_close AS\r\nBEGIN\r\n\tDELETE FROM items;\r\nEND\r\n"},
      {704, "CREATE FUNCTION f_total() RETURNS int AS\nBEGIN\n  RETURN 1\nEND"},
      {705, "CREATE VIEW v_customer AS SELECT id, name FROM customer WHERE name <> 'x'"},
      {706, "CREATE PROCEDURE dt_properties_proc AS SELECT 1"},
      {707, kNull}}},
    {"identity_columns", {{100, 1, "id", 1, 1, 42}}},
    {"extended_properties",
     {{1, 100, 0, "MS_Description", "Who buys"},
      {1, 100, 2, "MS_Description", "Full name"},
      {1, 100, 3, "other", "not a description"}}},
    {"indexes",
     {{100, 1, "PK_customer", 1, "CLUSTERED", 1, 1, 0},
      {100, 2, "UQ_customer_name", 2, "NONCLUSTERED", 1, 0, 1},
      {100, 3, "IX_customer_created", 2, "NONCLUSTERED", 0, 0, 0},
      {200, 1, "PK_orders", 1, "CLUSTERED", 1, 1, 0},
      {300, 1, "PK_items", 2, "NONCLUSTERED", 1, 1, 0},
      {400, 0, kNull, 0, "HEAP", 0, 0, 0}}},
    {"index_columns",
     {{100, 1, 1, 1, 1, 0, 0},
      {100, 2, 1, 2, 1, 0, 0},
      {100, 3, 2, 2, 2, 0, 0},
      {100, 3, 1, 5, 1, 1, 0},
      {100, 3, 3, 3, 0, 0, 1},
      {200, 1, 2, 2, 2, 0, 0},
      {200, 1, 1, 1, 1, 0, 0},
      {300, 1, 1, 1, 1, 0, 0},
      {300, 1, 2, 2, 2, 0, 0},
      {300, 1, 3, 3, 3, 0, 0}}},
    {"check_constraints", {{920, "CK_customer_balance", 100, 4, "([balance]>=(0))", 0}}},
    {"foreign_keys",
     {{930, "FK_items_orders", 300, 200, "CASCADE", "NO_ACTION"},
      {931, "FK_orders_customer", 200, 100, "SET_NULL", "CASCADE"},
      {932, "FK_audit_customer", 400, 100, "NO_ACTION", "NO_ACTION"}}},
    {"foreign_key_columns",
     {{930, 2, 300, 2, 200, 2}, {931, 1, 200, 3, 100, 1}, {930, 1, 300, 1, 200, 1}, {932, 1, 400, 1, 100, 1}}},
};

// The same database as a SQL Server 2005 or later would describe it had it
// been made on SQL Server 2000 and kept as it was: note is ntext (2000 knows
// no nvarchar(max)), the orders' key to customer does nothing on delete (2000
// knows no SET NULL), and the key of customer counts from 1000 by 10.
inline TestSupport::TCatalogueRows SchemaOf2000Database() {
  TestSupport::TCatalogueRows rows = kSchema;
  for (auto& [view, viewRows] : rows) {
    const QLatin1StringView name(view);
    for (TRow& row : viewRows) {
      if (name == u"columns" && row.at(0) == 100 && row.at(1) == 3)
        row = {100, 3, "note", 99, 99, 16, 0, 0, 1, 0, 0, 0, 0};
      if (name == u"foreign_keys" && row.at(0) == 931) row[4] = "NO_ACTION";
      if (name == u"identity_columns") row = {100, 1, "id", 1000, 10, 1042};
    }
    if (name == u"types") viewRows.append({99, 99, "ntext", 16, 0, 0, 1, 0, 0, 0, "SQL_Latin1_General_CP1_CI_AS"});
  }
  return rows;
}

// SQL Server 2000's system tables, with the columns the import reads and a
// few it does not; "function_results" holds what the metadata functions
// answered (AnswerFunctionsFromRecording).
inline const TestSupport::TCatalogueView kSystemTables[] = {
    {"sysobjects", "id, name, xtype, uid, parent_obj, status"},
    {"syscolumns",
     "id, colid, name, xtype, xusertype, length, prec, scale, isnullable, status, cdefault, domain, iscomputed"},
    {"systypes", "xusertype, xtype, name, length, prec, scale, allownulls, tdefault, domain, collation, uid"},
    {"sysusers", "uid, name"},
    {"sysproperties", "id, smallid, type, name, value"},
    {"syscomments", "id, number, colid, text, encrypted, compressed"},
    {"sysindexes", "id, indid, name, status, keycnt"},
    {"sysindexkeys", "id, indid, colid, keyno"},
    {"sysforeignkeys", "constid, fkeyid, rkeyid, fkey, rkey, keyno"},
    {"function_results", "call, value"},
};

// The pieces of up to 4,000 characters syscomments keeps a text in, last
// first: the reading must put them in order.
inline QList<TRow> CommentPieces(int id, const QString& text) {
  QList<TRow> pieces;
  for (qsizetype at = 0, colid = 1; at < text.size(); at += 4000, ++colid)
    pieces.prepend({id, 1, colid, text.mid(at, 4000), 0, 0});
  return pieces;
}

// SchemaOf2000Database as SQL Server 2000 records it, with the same object
// IDs, plus the system's dtproperties table and a statistics entry on
// customer.balance, which are no part of the model.
inline TestSupport::TCatalogueRows Schema2000() {
  QList<TRow> comments = {
      {901, 1, 1, "(N'it''s')", 0, 0},
      {902, 1, 1, "((0))", 0, 0},
      {903, 1, 1, "(getdate())", 0, 0},
      {904, 1, 1, kBornDefault, 0, 0},
      {910, 1, 1, "CREATE DEFAULT d_zero AS 0\r\n", 0, 0},
      {911, 1, 1, "CREATE RULE r_positive AS @value >= 0", 0, 0},
      {920, 1, 1, "([balance]>=(0))", 0, 0},
      {702, 1, 1, "CREATE TRIGGER TR_audit ON audit_log AFTER INSERT AS SELECT 1", 0, 0},
      {703, 1, 1, "CREATE PROCEDURE p_close AS\r\nBEGIN\r\n\tDELETE FROM items;\r\nEND\r\n", 0, 0},
      {704, 1, 1, "CREATE FUNCTION f_total() RETURNS int AS\nBEGIN\n  RETURN 1\nEND", 0, 0},
      {705, 1, 1, "CREATE VIEW v_customer AS SELECT id, name FROM customer WHERE name <> 'x'", 0, 0},
      {706, 1, 1, "CREATE PROCEDURE dt_properties_proc AS SELECT 1", 0, 0},
      {707, 1, 1, QStringLiteral("\u00e2\u20ac\u0153\u00ce\u00b1"), 1, 0},
  };
  comments += CommentPieces(701, LongTrigger());
  return {
      {"sysobjects",
       {{100, "customer", "U", 1, 0, 1},           {200, "orders", "U", 1, 0, 1},
        {300, "items", "U", 1, 0, 1},              {400, "audit_log", "U", 1, 0, 1},
        {500, "dtproperties", "U", 1, 0, 1},       {901, "DF_customer_name", "D", 1, 100, 2},
        {902, "DF_customer_balance", "D", 1, 100, 2}, {903, "DF_customer_created", "D", 1, 100, 2},
        {904, "DF_customer_born", "D", 1, 100, 2}, {910, "d_zero", "D", 1, 0, 0},
        {911, "r_positive", "R", 1, 0, 0},         {920, "CK_customer_balance", "C", 1, 100, 2},
        {940, "PK_customer", "PK", 1, 100, 2},     {941, "UQ_customer_name", "UQ", 1, 100, 2},
        {701, "TR_customer", "TR", 1, 100, 0},     {702, "TR_audit", "TR", 1, 400, 0},
        {703, "p_close", "P", 1, 0, 0},            {704, "f_total", "FN", 1, 0, 0},
        {705, "v_customer", "V", 1, 0, 0},         {706, "dt_properties_proc", "P", 1, 0, 0},
        {707, "p_secret", "P", 1, 0, 0},           {930, "FK_items_orders", "F", 1, 300, 2},
        {931, "FK_orders_customer", "F", 1, 200, 2}, {932, "FK_audit_customer", "F", 1, 400, 2}}},
      {"syscolumns",
       {{100, 2, "name", 231, 231, 100, 50, 0, 0, 0, 901, 0, 0},
        {100, 1, "id", 56, 56, 4, 10, 0, 0, 128, 0, 0, 0},
        {100, 3, "note", 99, 99, 16, 0, 0, 1, 8, 0, 0, 0},
        {100, 4, "balance", 106, 106, 9, 10, 2, 1, 8, 902, 920, 0},
        {100, 5, "created", 61, 61, 8, 23, 3, 1, 8, 903, 0, 0},
        {100, 6, "born", 61, 61, 8, 23, 3, 1, 8, 904, 0, 0},
        {100, 7, "credit", 106, 257, 9, 12, 2, 1, 8, 910, 911, 0},
        {200, 1, "order_id", 56, 56, 4, 10, 0, 0, 0, 0, 0, 0},
        {200, 2, "line_no", 56, 56, 4, 10, 0, 0, 0, 0, 911, 0},
        {200, 3, "cust_id", 56, 56, 4, 10, 0, 1, 8, 0, 0, 0},
        {300, 1, "order_id", 56, 56, 4, 10, 0, 0, 0, 0, 0, 0},
        {300, 2, "line_no", 56, 56, 4, 10, 0, 0, 0, 0, 0, 0},
        {300, 3, "item_no", 56, 56, 4, 10, 0, 0, 0, 0, 0, 0},
        {300, 4, "total", 56, 56, 4, 10, 0, 1, 8, 0, 0, 1},
        {400, 1, "customer_id", 56, 56, 4, 10, 0, 1, 8, 0, 0, 0},
        {500, 1, "id", 56, 56, 4, 10, 0, 0, 0, 0, 0, 0}}},
      {"systypes",
       {{56, 56, "int", 4, 10, 0, 1, 0, 0, kNull, 4},
        {231, 231, "nvarchar", 8000, 4000, 0, 1, 0, 0, "SQL_Latin1_General_CP1_CI_AS", 4},
        {99, 99, "ntext", 16, 0, 0, 1, 0, 0, "SQL_Latin1_General_CP1_CI_AS", 4},
        {106, 106, "decimal", 17, 38, 38, 1, 0, 0, kNull, 4},
        {61, 61, "datetime", 8, 23, 3, 1, 0, 0, kNull, 4},
        {256, 231, "sysname", 256, 128, 0, 0, 0, 0, "SQL_Latin1_General_CP1_CI_AS", 4},
        {257, 106, "money2", 9, 12, 2, 1, 910, 911, kNull, 1}}},
      {"sysusers", {{1, "dbo"}, {4, "system_function_schema"}}},
      {"sysproperties",
       {{100, 0, 3, "MS_Description", "Who buys"},
        {100, 2, 4, "MS_Description", "Full name"},
        {100, 3, 4, "other", "not a description"},
        {100, 3, 3, "MS_Description", "a table's property under a column's number"}}},
      {"syscomments", comments},
      {"sysindexes",
       {{100, 1, "PK_customer", 2 + 16 + 2048, 1},
        {100, 2, "UQ_customer_name", 2 + 4096, 1},
        {100, 3, "IX_customer_created", 0, 2},
        {100, 4, "_WA_Sys_balance_77BFCB91", 64 + 8388608, 1},
        {200, 1, "PK_orders", 2 + 16 + 2048, 2},
        {300, 2, "PK_items", 2 + 2048, 3},
        {400, 0, "audit_log", 0, 0}}},
      {"sysindexkeys",
       {{100, 1, 1, 1},
        {100, 2, 2, 1},
        {100, 3, 2, 2},
        {100, 3, 5, 1},
        {100, 4, 4, 1},
        {200, 1, 2, 2},
        {200, 1, 1, 1},
        {300, 2, 1, 1},
        {300, 2, 2, 2},
        {300, 2, 3, 3}}},
      {"sysforeignkeys", {{930, 300, 200, 2, 2, 2}, {931, 200, 100, 3, 1, 1}, {930, 300, 200, 1, 1, 1}, {932, 400, 100, 1, 1, 1}}},
      {"function_results",
       {{"OBJECTPROPERTY(500,IsMSShipped)", 1},
        {"OBJECTPROPERTY(706,IsMSShipped)", 1},
        {"OBJECTPROPERTY(930,CnstIsDeleteCascade)", 1},
        {"OBJECTPROPERTY(930,CnstIsUpdateCascade)", 0},
        {"OBJECTPROPERTY(931,CnstIsDeleteCascade)", 0},
        {"OBJECTPROPERTY(931,CnstIsUpdateCascade)", 1},
        {"IDENT_SEED(customer)", 1000},
        {"IDENT_INCR(customer)", 10},
        {"INDEXKEY_PROPERTY(100,3,1,IsDescending)", 1},
        {"INDEXKEY_PROPERTY(100,3,2,IsDescending)", 0},
        {"INDEXPROPERTY(100,_WA_Sys_balance_77BFCB91,IsStatistics)", 1}}},
  };
}

}  // namespace SQLServerCatalogue
