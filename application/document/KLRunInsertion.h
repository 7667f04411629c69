#pragma once
// How every import, paste and transition hands its insertion to the document: the action inserts
// (reporting its own failures), and is posted to the undo only when it inserted frames; otherwise it
// is deleted, so a cancelled or failed insertion leaves no undo step.

class CGIFDoc;
class CKLInsertAction;

// A null action is the failure to make one: 2.
void KLRunInsertion(CGIFDoc& doc, CKLInsertAction* action);
