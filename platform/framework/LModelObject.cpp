/*
 * SendSelfAE ignores its class, id and execute flag and returns.
 */
#include "platform/framework/LModelObject.h"

void LModelObject::SendSelfAE(AEEventClass, AEEventID, Boolean) {}
