/* The VISA calls as a plain C interface: types, completion codes and the entry points that the
 * instrument drivers bind by name from a VISA library (our shim in platform/visa/shim, or any
 * library that offers them). Codes and attribute numbers are the standard's. */
#ifndef PLATFORM_VISA_H
#define PLATFORM_VISA_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Signed on purpose: the error codes have the top bit set and so become negative, while completion
   codes are zero or positive. VI_ERROR_TMO, 0xBFFF0015, reads as -1073807339, so a test for
   failure is status < 0. */
typedef int32_t ViStatus;
typedef uint32_t ViUInt32;
typedef uint16_t ViUInt16;
typedef uint16_t ViBoolean;
typedef uint32_t ViObject;
/* Sessions and find lists are both plain ViObject integers, so viClose takes either, but the
   compiler will not notice when one is passed in place of the other. */
typedef ViObject ViSession;
typedef ViObject ViFindList;
typedef uint32_t ViAttr;
typedef uint64_t ViAttrState;
typedef unsigned char ViByte;
typedef char ViChar;

#define VI_NULL 0
/* Size in bytes, with the closing zero, of the buffer a caller provides for each resource
   description a find writes. */
#define VI_FIND_BUFLEN 256

#define VI_SUCCESS ((ViStatus)0)
#define VI_SUCCESS_TERM_CHAR ((ViStatus)0x3FFF0005)
/* Also a success, though not equal to VI_SUCCESS: the read stopped because the count was reached,
   and more of the reply may follow. Comparing with VI_SUCCESS alone would take a full buffer for a
   failure. */
#define VI_SUCCESS_MAX_CNT ((ViStatus)0x3FFF0006)
#define VI_ERROR_SYSTEM_ERROR ((ViStatus)0xBFFF0000)
#define VI_ERROR_INV_OBJECT ((ViStatus)0xBFFF000E)
#define VI_ERROR_RSRC_LOCKED ((ViStatus)0xBFFF000F)
#define VI_ERROR_INV_EXPR ((ViStatus)0xBFFF0010)
#define VI_ERROR_RSRC_NFOUND ((ViStatus)0xBFFF0011)
#define VI_ERROR_INV_RSRC_NAME ((ViStatus)0xBFFF0012)
#define VI_ERROR_INV_ACC_MODE ((ViStatus)0xBFFF0013)
#define VI_ERROR_TMO ((ViStatus)0xBFFF0015)
#define VI_ERROR_NSUP_ATTR ((ViStatus)0xBFFF001D)
#define VI_ERROR_NSUP_ATTR_STATE ((ViStatus)0xBFFF001E)
#define VI_ERROR_ALLOC ((ViStatus)0xBFFF003C)
#define VI_ERROR_INV_MASK ((ViStatus)0xBFFF003D)
#define VI_ERROR_IO ((ViStatus)0xBFFF003E)
#define VI_ERROR_NSUP_OPER ((ViStatus)0xBFFF0067)
#define VI_ERROR_USER_BUF ((ViStatus)0xBFFF0071)
#define VI_ERROR_CONN_LOST ((ViStatus)0xBFFF00A6)

#define VI_ATTR_SEND_END_EN ((ViAttr)0x3FFF0016)
#define VI_ATTR_TERMCHAR ((ViAttr)0x3FFF0018)
#define VI_ATTR_TMO_VALUE ((ViAttr)0x3FFF001A)
#define VI_ATTR_ASRL_BAUD ((ViAttr)0x3FFF0021)
#define VI_ATTR_ASRL_DATA_BITS ((ViAttr)0x3FFF0022)
#define VI_ATTR_ASRL_PARITY ((ViAttr)0x3FFF0023)
#define VI_ATTR_ASRL_STOP_BITS ((ViAttr)0x3FFF0024)
#define VI_ATTR_ASRL_FLOW_CNTRL ((ViAttr)0x3FFF0025)
#define VI_ATTR_RD_BUF_OPER_MODE ((ViAttr)0x3FFF002A)
#define VI_ATTR_RD_BUF_SIZE ((ViAttr)0x3FFF002B)
#define VI_ATTR_WR_BUF_OPER_MODE ((ViAttr)0x3FFF002D)
#define VI_ATTR_WR_BUF_SIZE ((ViAttr)0x3FFF002E)
#define VI_ATTR_SUPPRESS_END_EN ((ViAttr)0x3FFF0036)
/* Switches the termination character on or off; VI_ATTR_TERMCHAR only says which character it is,
   so setting that one alone does not make reads stop at it. */
#define VI_ATTR_TERMCHAR_EN ((ViAttr)0x3FFF0038)
#define VI_ATTR_ASRL_END_IN ((ViAttr)0x3FFF00B3)
#define VI_ATTR_ASRL_END_OUT ((ViAttr)0x3FFF00B4)
#define VI_ATTR_RM_SESSION ((ViAttr)0x3FFF00C4)

#define VI_FALSE 0
#define VI_TRUE 1
#define VI_TMO_IMMEDIATE 0u
#define VI_TMO_INFINITE 0xFFFFFFFFu

/* Access modes of viOpen. */
#define VI_NO_LOCK 0u
/* The modes are single bits and may be combined: an exclusive lock with the stored configuration
   is 1 | 4 = 5. */
#define VI_EXCLUSIVE_LOCK 1u
#define VI_LOAD_CONFIG 4u

/* Buffer masks of viFlush and viSetBuf. */
#define VI_READ_BUF 1u
#define VI_WRITE_BUF 2u
#define VI_READ_BUF_DISCARD 4u
#define VI_WRITE_BUF_DISCARD 8u
#define VI_IO_IN_BUF 16u
#define VI_IO_OUT_BUF 32u
#define VI_IO_IN_BUF_DISCARD 64u
#define VI_IO_OUT_BUF_DISCARD 128u

/* Values for the two buffer mode attributes, not bits of the viFlush mask, although the numbers
   overlap. */
#define VI_FLUSH_ON_ACCESS 1u
#define VI_FLUSH_WHEN_FULL 2u

/* Serial attribute values. */
#define VI_ASRL_PAR_NONE 0u
#define VI_ASRL_PAR_ODD 1u
#define VI_ASRL_PAR_EVEN 2u
/* Stop bits are counted in tenths, which leaves room for one and a half as 15; a plain 1 or 2 is
   not a valid setting. */
#define VI_ASRL_STOP_ONE 10u
#define VI_ASRL_STOP_TWO 20u
#define VI_ASRL_FLOW_NONE 0u
#define VI_ASRL_FLOW_RTS_CTS 2u
#define VI_ASRL_END_NONE 0u
#define VI_ASRL_END_TERMCHAR 2u

ViStatus viOpenDefaultRM(ViSession* vi);
/* Writes the first match to desc and the number of matches to retCnt; the others are fetched one
   at a time with viFindNext on the list. */
ViStatus viFindRsrc(ViSession sesn, const ViChar* expr, ViFindList* list, ViUInt32* retCnt, ViChar desc[]);
ViStatus viFindNext(ViFindList list, ViChar desc[]);
ViStatus viOpen(ViSession sesn, const ViChar* name, ViUInt32 mode, ViUInt32 timeout, ViSession* vi);
ViStatus viClose(ViObject vi);
ViStatus viSetAttribute(ViObject vi, ViAttr attr, ViAttrState value);
/* The untyped pointer hides the size written: value must point to a variable of the attribute's
   own type, such as ViUInt32 for VI_ATTR_TMO_VALUE but the 16-bit ViBoolean for
   VI_ATTR_TERMCHAR_EN. */
ViStatus viGetAttribute(ViObject vi, ViAttr attr, void* value);
ViStatus viWrite(ViSession vi, const ViByte* buf, ViUInt32 cnt, ViUInt32* retCnt);
/* Adds no closing zero, so only retCnt tells where the data ends; text use needs a spare byte in
   buf. */
ViStatus viRead(ViSession vi, ViByte* buf, ViUInt32 cnt, ViUInt32* retCnt);
ViStatus viFlush(ViSession vi, ViUInt32 mask);
ViStatus viSetBuf(ViSession vi, ViUInt32 mask, ViUInt32 size);
ViStatus viPrintf(ViSession vi, const ViChar* format, ...);
ViStatus viScanf(ViSession vi, const ViChar* format, ...);

/* Pointer types for entry points looked up by name. The looked-up address is cast to them, so the
   compiler cannot catch a mismatch: a change to a prototype above must be repeated here. */
typedef ViStatus (*viOpenDefaultRM_t)(ViSession*);
typedef ViStatus (*viFindRsrc_t)(ViSession, const ViChar*, ViFindList*, ViUInt32*, ViChar*);
typedef ViStatus (*viOpen_t)(ViSession, const ViChar*, ViUInt32, ViUInt32, ViSession*);
typedef ViStatus (*viClose_t)(ViObject);
typedef ViStatus (*viSetAttribute_t)(ViObject, ViAttr, ViAttrState);
typedef ViStatus (*viWrite_t)(ViSession, const ViByte*, ViUInt32, ViUInt32*);
typedef ViStatus (*viRead_t)(ViSession, ViByte*, ViUInt32, ViUInt32*);
typedef ViStatus (*viGetAttribute_t)(ViObject, ViAttr, void*);
typedef ViStatus (*viFlush_t)(ViSession, ViUInt32);
typedef ViStatus (*viClear_t)(ViSession);
typedef ViStatus (*viSetBuf_t)(ViSession, ViUInt32, ViUInt32);
typedef ViStatus (*viPrintf_t)(ViSession, const ViChar*, ...);
typedef ViStatus (*viScanf_t)(ViSession, const ViChar*, ...);

#ifdef __cplusplus
}
#endif

#endif
