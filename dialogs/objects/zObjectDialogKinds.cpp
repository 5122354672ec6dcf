/*
 * Ties each kind of model object to the code that edits it. A request comes in through the
 * registered callback, is matched to its object's class, and ends in a modal form, the
 * relationship editor or the object grid. The result is a bool, false also when the request holds
 * no suitable object.
 */
#include "zObjectDialogKinds.h"

#include "frmGrid.h"
#include "frmGroupBox.h"
#include "frmRelationship.h"
#include "frmStampProperties.h"
#include "frmSubCategory.h"
#include "frmTextArea.h"
#include "zApplication.h"
#include "zDataDictionary.h"
#include "zGroupbox.h"
#include "zOptions.h"
#include "zProjects.h"
#include "zRelationship.h"
#include "zStamp.h"
#include "zSubCategory.h"
#include "zTextArea.h"

namespace {

// Runs the form of the object's class when the request holds one.
template <class TObject, class TForm, class... TArgs>
bool RunForm(const TKORObjectDialogRequest& request, TArgs&&... args) {
  // Yields null for a null object as well as for one of another class, so both end in false
  // without a form.
  auto* object = dynamic_cast<TObject*>(request.object);
  if (!object) return false;
  // The owner goes last because these forms take their parent widget as final argument; extra
  // arguments, such as the stamp field names, come between.
  TForm form(*object, std::forward<TArgs>(args)..., request.owner);
  return form.exec() == QDialog::Accepted;
}

// Works without an object too: the active dictionary is used and -1 is passed as the ID. Without a
// dictionary no grid opens.
bool RunGrid(const TKORObjectDialogRequest& request) {
  TKORDataDictionary* dictionary = request.object ? GetDataDictionary(request.object) : ActiveDataDictionary();
  if (!dictionary) return false;
  return ShowObjectGrid(*dictionary, request.kind, request.object ? request.object->ID() : -1, request.createNew,
                        request.owner);
}

}  // namespace

void RegisterObjectDialogKinds() {
  RegisterObjectDialog(KORObjectType::Relationship, [](const TKORObjectDialogRequest& request) {
    auto* relationship = dynamic_cast<TKORRelationship*>(request.object);
    return relationship && EditRelationship(*relationship, request.page, request.owner);
  });
  RegisterObjectDialog(KORObjectType::TextArea, [](const TKORObjectDialogRequest& request) {
    return RunForm<TKORTextArea, TFormTextArea>(request);
  });
  RegisterObjectDialog(KORObjectType::Groupbox, [](const TKORObjectDialogRequest& request) {
    return RunForm<TKORGroupbox, TformGroupBox>(request);
  });
  RegisterObjectDialog(KORObjectType::SubCategory, [](const TKORObjectDialogRequest& request) {
    return RunForm<TKORSubCategory, TFormSubCategory>(request);
  });
  RegisterObjectDialog(KORObjectType::Stamp, [](const TKORObjectDialogRequest& request) {
    return RunForm<TKORStamp, TFormStampProperties>(request, Options().stampFieldNames);
  });
  // One function serves four kinds, since RunGrid passes the request's kind on to the grid.
  for (TKORObjectType kind :
       {KORObjectType::Domain, KORObjectType::Sequence, KORObjectType::Procedure, KORObjectType::View})
    RegisterObjectDialog(kind, RunGrid);
}
