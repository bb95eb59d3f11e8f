#pragma once
// Everything of the COM stand-in in one include, for units that use most of it (the servers' COM objects, the
// host). Units that need one piece include that header instead.

#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/Holders.h"
#include "platform/com/OleException.h"
#include "platform/com/Safecall.h"
#include "platform/com/ServerKit.h"
#include "platform/com/combase.h"
#include "platform/com/guid.h"
#include "platform/com/hresult.h"
#include "platform/com/ocidl.h"
#include "platform/com/oleauto.h"
#include "platform/com/unknwn.h"
