#pragma once
// How every creator of an insertion runs it: the action is posted to the document when it inserted
// frames and deleted otherwise. The action reports its own failures.

class CGIFDoc;
class CKLInsertAction;

// A null action (its allocation failed) raises 2.
void KLRunInsertion(CGIFDoc& doc, CKLInsertAction* action);
