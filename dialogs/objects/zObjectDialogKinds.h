#pragma once

// Registers the dialogs of every kind of model object other than the entity
// and the diagram with the application commands' registry (zApplication.h):
// relationships, subcategories, text areas, group boxes, stamps, and the
// object grid for domains, sequences, procedures and views. Calling it again
// replaces the registrations.
void RegisterObjectDialogKinds();
