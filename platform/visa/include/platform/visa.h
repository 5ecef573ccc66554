/* The VISA calls as a plain C interface: types, completion codes and the entry points that the
 * instrument drivers bind by name from a VISA library (our shim in platform/visa/shim, or any
 * library that offers them). Codes and attribute numbers are the standard's. */
#ifndef PLATFORM_VISA_H
#define PLATFORM_VISA_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t ViStatus;
typedef uint32_t ViUInt32;
typedef uint32_t ViObject;
typedef ViObject ViSession;
typedef ViObject ViFindList;
typedef uint32_t ViAttr;
typedef uint64_t ViAttrState;
typedef unsigned char ViByte;
typedef char ViChar;

#define VI_NULL 0
#define VI_FIND_BUFLEN 256

#define VI_SUCCESS ((ViStatus)0)
#define VI_SUCCESS_TERM_CHAR ((ViStatus)0x3FFF0005)
#define VI_SUCCESS_MAX_CNT ((ViStatus)0x3FFF0006)
#define VI_ERROR_SYSTEM_ERROR ((ViStatus)0xBFFF0000)
#define VI_ERROR_INV_OBJECT ((ViStatus)0xBFFF000E)
#define VI_ERROR_INV_EXPR ((ViStatus)0xBFFF0010)
#define VI_ERROR_RSRC_NFOUND ((ViStatus)0xBFFF0011)
#define VI_ERROR_INV_RSRC_NAME ((ViStatus)0xBFFF0012)
#define VI_ERROR_TMO ((ViStatus)0xBFFF0015)
#define VI_ERROR_NSUP_ATTR ((ViStatus)0xBFFF001D)
#define VI_ERROR_NSUP_ATTR_STATE ((ViStatus)0xBFFF001E)
#define VI_ERROR_ALLOC ((ViStatus)0xBFFF003C)
#define VI_ERROR_IO ((ViStatus)0xBFFF003E)
#define VI_ERROR_NSUP_OPER ((ViStatus)0xBFFF0067)
#define VI_ERROR_USER_BUF ((ViStatus)0xBFFF0071)
#define VI_ERROR_CONN_LOST ((ViStatus)0xBFFF00A6)

#define VI_ATTR_TMO_VALUE ((ViAttr)0x3FFF001A)
#define VI_TMO_IMMEDIATE 0u
#define VI_TMO_INFINITE 0xFFFFFFFFu

ViStatus viOpenDefaultRM(ViSession* vi);
ViStatus viFindRsrc(ViSession sesn, const ViChar* expr, ViFindList* list, ViUInt32* retCnt, ViChar desc[]);
ViStatus viFindNext(ViFindList list, ViChar desc[]);
ViStatus viOpen(ViSession sesn, const ViChar* name, ViUInt32 mode, ViUInt32 timeout, ViSession* vi);
ViStatus viClose(ViObject vi);
ViStatus viSetAttribute(ViObject vi, ViAttr attr, ViAttrState value);
ViStatus viGetAttribute(ViObject vi, ViAttr attr, void* value);
ViStatus viWrite(ViSession vi, const ViByte* buf, ViUInt32 cnt, ViUInt32* retCnt);
ViStatus viRead(ViSession vi, ViByte* buf, ViUInt32 cnt, ViUInt32* retCnt);
ViStatus viPrintf(ViSession vi, const ViChar* format, ...);
ViStatus viScanf(ViSession vi, const ViChar* format, ...);

typedef ViStatus (*viOpenDefaultRM_t)(ViSession*);
typedef ViStatus (*viFindRsrc_t)(ViSession, const ViChar*, ViFindList*, ViUInt32*, ViChar*);
typedef ViStatus (*viOpen_t)(ViSession, const ViChar*, ViUInt32, ViUInt32, ViSession*);
typedef ViStatus (*viClose_t)(ViObject);
typedef ViStatus (*viSetAttribute_t)(ViObject, ViAttr, ViAttrState);
typedef ViStatus (*viWrite_t)(ViSession, const ViByte*, ViUInt32, ViUInt32*);
typedef ViStatus (*viRead_t)(ViSession, ViByte*, ViUInt32, ViUInt32*);
typedef ViStatus (*viPrintf_t)(ViSession, const ViChar*, ...);
typedef ViStatus (*viScanf_t)(ViSession, const ViChar*, ...);

#ifdef __cplusplus
}
#endif

#endif
