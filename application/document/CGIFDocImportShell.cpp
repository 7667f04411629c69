/*
 * Defines the document's transition and import members with empty bodies, so each call returns at
 * once without effect.
 */
#include "application/document/CGIFDoc.h"

void CGIFDoc::DoTransition() {}
void CGIFDoc::ImportMultiple() {}
void CGIFDoc::ImportFile() {}
void CGIFDoc::ImportPICS() {}
void CGIFDoc::ImportGIF(u32, u8, u8, QvFileLocation*) {}
void CGIFDoc::ImportQuickTime() {}
