#pragma once
// Resource Manager. Resource files (ResourceFormat.h) are read whole at open and never written:
// changes made through AddResource, SetResInfo and WriteResource live in an in-memory overlay of
// the file's map for as long as the file stays open.
//
// Open files form a chain, newest first; the current file (UseResFile) is where a search starts.
// GetResource and GetNamedResource search the current file and those opened before it,
// Get1Resource and Get1NamedResource the current file alone.
//
// A resource handle is a Memory Manager handle of the resource's bytes. While loaded, every Get…
// of the resource answers the same handle; ReleaseResource disposes of it, DetachResource hands it
// to the caller (a later Get… makes a new handle). Closing a file disposes of its loaded handles.
//
// ResError answers the result of the last call: noErr, resNotFound when a resource, a string or a
// handle's resource is missing, resFNotFound for an unknown file reference number, addResFailed
// when AddResource is refused, mapReadErr for a file that is not a whole resource file, and the
// File Manager's fnfErr / ioErr / memFullErr when a file cannot be read at all.

#include "platform/toolbox/MacMemory.h"

// Opens the resource file at a path and makes it current; answers its reference number, or -1.
SInt16 OpenResFileAtPath(const char* path);
// Opens Kinoloop.rsrc in the executable's folder, as the program does at start-up.
SInt16 OpenApplicationResFile();
void CloseResFile(SInt16 refNum);
void UseResFile(SInt16 refNum);
// 0 when no resource file is open.
SInt16 CurResFile();
OSErr ResError();

Handle GetResource(ResType type, SInt16 id);
Handle Get1Resource(ResType type, SInt16 id);
// Names compare byte for byte.
Handle GetNamedResource(ResType type, ConstStr255Param name);
Handle Get1NamedResource(ResType type, ConstStr255Param name);
void ReleaseResource(Handle resource);
void DetachResource(Handle resource);
// Loaded handles are never purged, so this only confirms that the handle is a resource.
void LoadResource(Handle resource);
// Any of the outputs may be null; an unnamed resource has an empty name.
void GetResInfo(Handle resource, SInt16* id, ResType* type, StringPtr name);
// Resources of the type in the current file and those opened before it.
SInt16 CountResources(ResType type);

// Item `index` (from 1) of the 'STR#' list `listID`. Index 0, an index past the list's count and a
// missing list give an empty string and resNotFound.
void GetIndString(StringPtr out, SInt16 listID, SInt16 index);

// Makes a handle that is not yet a resource into one of the current file. Refused (addResFailed)
// for a null handle, a handle that already is a resource, and a type and id the file already has.
void AddResource(Handle data, ResType type, SInt16 id, ConstStr255Param name);
// A null name keeps the resource's name; an empty one removes it.
void SetResInfo(Handle resource, SInt16 id, ConstStr255Param name);
void ChangedResource(Handle resource);
// Stores the handle's bytes of a changed resource in the overlay; the file on disk stays as it is.
void WriteResource(Handle resource);
