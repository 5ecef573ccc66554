/*
 * hwproc: the logic-analyzer unit library.
 *
 * The host imports these functions by name; each returns a 32-bit int. The
 * two records below are an in-memory layout between our host and our library
 * (never a file or wire layout): fields keep the order and widths of the
 * 180-byte record of the 32-bit original, with the four array pointers native,
 * so in a 64-bit build the fields after offset 72 move by the pointer growth.
 * Offsets up to the first pointer are checked below.
 */
#ifndef HWPROC_H
#define HWPROC_H

#include <stdint.h>

#if defined(_WIN32)
#  define HWPROC_API __declspec(dllexport)
#else
#  define HWPROC_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* USB vendor id of the units, passed to Try_Check_Device and Check_Device. */
#define HWPROC_VENDOR_ID 0x7A5Cu
/* USB product id of the known model ("KV2900-PC"). */
#define HWPROC_PRODUCT_ID_KV2900 28944u
/* Entries of the library-owned arrays behind the record's pointers. */
#define HWPROC_CHANNELS 32
#define HWPROC_PORTS 4
/* Bytes of the serial-number buffer of GetDevSerialNumber (no terminator when full). */
#define HWPROC_SERIAL_BYTES 12
/* Bytes of the buffer handed to Try_Check_Device. */
#define HWPROC_PROBE_BYTES 80

/* Trigger state per channel (array at 72). */
enum {
    HWPROC_TRIG_NONE = 0,
    HWPROC_TRIG_RISING = 1,
    HWPROC_TRIG_FALLING = 2,
    HWPROC_TRIG_EITHER = 3,
    HWPROC_TRIG_HIGH = 4,
    HWPROC_TRIG_LOW = 5
};

/* Signal-filter condition per channel (array at 116). */
enum { HWPROC_FILTER_ANY = 0, HWPROC_FILTER_HIGH = 1, HWPROC_FILTER_LOW = 2 };

/* Flag bit of the trigger address: with compression type 2 the trigger is the
   second 16-bit sample of its 32-bit word. */
#define HWPROC_TRIGGER_ADDRESS_ODD 0x800000u

/* The hardware parameter and status record (180 bytes in the original). The
   comments give the original byte offsets. */
typedef struct Analyzer_HardWare_Data_Struct {
    uint8_t LibraryHeader[12];      /*   0 library's own */
    int32_t StatusWords[6];         /*  12 status and command words; the host clears them */
    uint8_t LibraryReserved36[8];   /*  36 */
    int32_t Triggered;              /*  44 non-zero once the trigger condition was met */
    int32_t Running;                /*  48 non-zero while the capture has not finished */
    uint16_t SampleRateValue;       /*  52 rate, a whole number of the unit below */
    uint16_t SampleRateUnit;        /*  54 0 Hz, 1 kHz, 2 MHz */
    uint16_t RamSizeCode;           /*  56 0 2048, 1 16K, 2 32K, 3 64K, 4 128K, 5 256K, 6 512K, 7 1M, 8 2M, 9 4M */
    uint16_t LibraryReserved58;     /*  58 */
    int32_t InternalClock;          /*  60 1 internal, 0 external */
    int32_t ExternalClockRising;    /*  64 1 rising, 0 falling */
    uint8_t LibraryReserved68[4];   /*  68 */
    uint16_t *ChannelTriggerState;  /*  72 32 entries, HWPROC_TRIG_* */
    uint16_t TriggerCount;          /*  76 */
    uint16_t LibraryReserved78;     /*  78 */
    uint16_t *TriggerLevel;         /*  80 threshold code per port, 4 entries */
    uint16_t TriggerPage;           /*  84 trigger (delay) page count */
    uint16_t LibraryReserved86;     /*  86 */
    int32_t TriggerPositionMode;    /*  88 1 position is the trigger index in the record */
    int32_t TriggerPosition;        /*  92 trigger position in samples */
    uint8_t LibraryReserved96[4];   /*  96 */
    int32_t SignalFilter;           /* 100 */
    int32_t FilterDelay;            /* 104 */
    int32_t FilterInsert;           /* 108 write gap markers for filtered stretches */
    uint16_t FilterDelayEdge;       /* 112 0 rising, 1 falling, 2 high, 3 low */
    uint16_t LibraryReserved114;    /* 114 */
    uint16_t *ChannelFilterState;   /* 116 32 entries, HWPROC_FILTER_* */
    uint16_t FilterDelayTime;       /* 120 */
    uint16_t FilterInsertValue[4];  /* 122 gap-marker byte per port */
    uint16_t LibraryReserved130;    /* 130 */
    int32_t Compression;            /* 132 */
    uint16_t CompressionType;       /* 136 1 or 2 */
    uint16_t LibraryReserved138;    /* 138 */
    uint32_t TriggerAddress;        /* 140 bit HWPROC_TRIGGER_ADDRESS_ODD is a flag */
    uint32_t TriggerStopAddress;    /* 144 */
    uint32_t TriggerNowAddress;     /* 148 current write address */
    uint8_t *RamImage;              /* 152 4 bytes a sample, byte k = channels 8k..8k+7 */
    uint8_t LibraryReserved156[24]; /* 156 */
} Analyzer_HardWare_Data_Struct;

/* The unit function record (204 bytes), filled by Check_Device; opaque to the host. */
typedef struct Analyzer_HardWare_Function {
    uint8_t Opaque[204];
} Analyzer_HardWare_Function;

/* Starts a search for attached units; nothing of its result is relied on. */
HWPROC_API int Try_Check_Device(uint16_t vendorId, uint16_t productId, uint8_t *buffer80, uint32_t *value);
/* Number of attached devices; indices 0..n-1 address them. */
HWPROC_API int GetTotalDeviceCount(void);
/* USB product id of a device (0 for an unknown index). */
HWPROC_API int GetDevPID(int deviceIndex);
/* Copies the device's 12-byte serial text into the buffer; 0 done, -1 no such device. */
HWPROC_API int GetDevSerialNumber(char *buffer12, int deviceIndex);
/* Selects the device that later record calls address; 0 done, -1 no such device. */
HWPROC_API int SetWorkDevice(int deviceIndex);
/* Opens the selected unit and sets the record's four pointers; 0 opened. */
HWPROC_API int Check_Device(uint16_t vendorId, uint16_t modelId, Analyzer_HardWare_Data_Struct *record,
                            Analyzer_HardWare_Function *functions);
/* Configures the unit after opening or after a parameter send; 0 done. */
HWPROC_API int Start_Config_OutSide_Device(Analyzer_HardWare_Data_Struct *record);
/* Sends the record's parameter fields to the selected unit; -1 failed. */
HWPROC_API int Set_HardWare_All_Control_Parameter(Analyzer_HardWare_Data_Struct *record);
/* Resets the selected unit's capture state. */
HWPROC_API int Analyzer_Reset(Analyzer_HardWare_Data_Struct *record);
/* Arms a capture on the selected unit. */
HWPROC_API int Analyzer_Start_Work(Analyzer_HardWare_Data_Struct *record);
/* Stops the selected unit's capture where it is. */
HWPROC_API int Analyzer_Stop_Work(Analyzer_HardWare_Data_Struct *record);
/* 0 capture finished (or idle), 1 busy, any other value an error. */
HWPROC_API int Check_Device_Busy(Analyzer_HardWare_Data_Struct *record);
/* 0 with the triggered and running words and the three addresses refreshed. */
HWPROC_API int Read_Device_Status_Flag(Analyzer_HardWare_Data_Struct *record);
/* 0 with the RAM image holding the selected unit's capture. */
HWPROC_API int Read_RAM_Data(Analyzer_HardWare_Data_Struct *record);

#ifdef __cplusplus
} /* extern "C" */

#include <cstddef>
static_assert(offsetof(Analyzer_HardWare_Data_Struct, StatusWords) == 12);
static_assert(offsetof(Analyzer_HardWare_Data_Struct, Triggered) == 44);
static_assert(offsetof(Analyzer_HardWare_Data_Struct, Running) == 48);
static_assert(offsetof(Analyzer_HardWare_Data_Struct, SampleRateValue) == 52);
static_assert(offsetof(Analyzer_HardWare_Data_Struct, SampleRateUnit) == 54);
static_assert(offsetof(Analyzer_HardWare_Data_Struct, RamSizeCode) == 56);
static_assert(offsetof(Analyzer_HardWare_Data_Struct, InternalClock) == 60);
static_assert(offsetof(Analyzer_HardWare_Data_Struct, ExternalClockRising) == 64);
static_assert(offsetof(Analyzer_HardWare_Data_Struct, ChannelTriggerState) == 72);
/* 180 bytes with 32-bit pointers; 64-bit pointers and their alignment make it 200. */
static_assert(sizeof(Analyzer_HardWare_Data_Struct) == (sizeof(void *) == 8 ? 200 : 180));
static_assert(sizeof(Analyzer_HardWare_Function) == 204);
#endif

#endif /* HWPROC_H */
