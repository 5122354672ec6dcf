#pragma once

#include <QString>

class TKORDataDictionary;

// Gives the name template of the dictionary setting `key` (PKCONNAMETEMPLATE,
// FKCONNAMETEMPLATE, NOTNULLCONNAMETEMPLATE, DEFAULTCONNAMETEMPLATE,
// TUCONNAMETEMPLATE, TCCONNAMETEMPLATE, CCONNAMETEMPLATE or RELNAMETEMPLATE)
// to the relationships (RELNAMETEMPLATE) or constraints in force of that kind:
// scope 0 all of them, 1 those whose name is empty. With scope 0 and an old
// template, only the objects whose template is exactly the old one. Returns
// the number of objects given the template.
int ApplyNameTemplate(TKORDataDictionary& dictionary, const QString& key, int scope, const QString& oldTemplate);
