/* The optional header module "GUI.so" beside the program, which takes the place of the Data
 * Contrast window: the plain C interface between it and the main frame. The library exports
 * GetHeaderModule, whose entry table's entry 8 gives the module's operation table. The two
 * records belong to the frame; the module reads and writes them in place. Lists are pointer and
 * count pairs (strings NUL-terminated) that the frame refills; the module may change the bytes of
 * the channel flags. Requests reach the frame through the post function handed over by Attach and
 * are carried out on the frame's user-interface thread. */
#ifndef VELMORA_HEADER_MODULE_H
#define VELMORA_HEADER_MODULE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define VM_HEADER_MODULE_EXPORT "GetHeaderModule"
#define VM_HEADER_MODULE_FILE "GUI.so"
#define VM_BAR_NAME_SIZE 20

/* Requests of the module (message numbers kept). */
enum VmHeaderRequest {
    VM_REQ_START = 0x4C8,           /* perform the contrast */
    VM_REQ_FILL_CHANNELS = 0x4C9,   /* list the channels into the set-up */
    VM_REQ_STORE_FLAGS = 0x4CA,     /* store the channel flags into the rows */
    VM_REQ_VIEW_OPTIONS = 0x4CB,    /* tile and synchronised scrolling */
    VM_REQ_ARRANGE = 0x4CC,         /* wParam 1: pair only; else bring the windows up too */
    VM_REQ_STOP = 0x4CD,            /* end the contrast */
    VM_REQ_HELP = 0x4CE,
    VM_REQ_CAPTURE_AGAIN = 0x660,   /* save the basic capture, a Single Run after the current one */
    VM_REQ_NEXT = 0x77A,
    VM_REQ_PREVIOUS = 0x77B,
    VM_REQ_REFRESH_BARS = 0x77C
};

typedef struct VmStringList {
    const char* const* items;
    int32_t count;
} VmStringList;

typedef struct VmByteList {
    uint8_t* items;
    int32_t count;
} VmByteList;

/* The contrast set-up, fields in the order and widths the module reads. */
typedef struct VmContrastSetup {
    VmStringList docTitles;
    VmByteList channelFlags;
    VmStringList channelNames;
    VmStringList barNames;
    uint8_t active;               /* 0 */
    int32_t reserved[2];          /* 0, 0 */
    uint8_t beginAtTBar;          /* 1 */
    uint8_t syncScroll;           /* 0 */
    uint8_t showDifferences;      /* 0 */
    uint8_t tileHorizontal;       /* 0 */
    int32_t language;             /* 3 */
    int32_t tolerance;            /* 0 */
    uint8_t rerunAfterCapture;    /* 1 */
    char startBarName[VM_BAR_NAME_SIZE]; /* "Ds" */
    char endBarName[VM_BAR_NAME_SIZE];   /* "Dp" */
} VmContrastSetup;

typedef struct VmContrastResultTable {
    VmStringList results;
    VmStringList counts;
    int32_t status;               /* 0 */
} VmContrastResultTable;

/* Hands a request to the frame (any thread); the frame carries it out on its UI thread. */
typedef void (*VmPostRequest)(void* frame, uint32_t message, intptr_t wParam, intptr_t lParam);

/* The module's operations, in table order; slots 2, 7 and 13 are never called. */
typedef struct VmHeaderModule {
    void (*Attach)(struct VmHeaderModule* self, void* frame, VmPostRequest post);
    void (*SetRecords)(VmContrastSetup* setup, VmContrastResultTable* results);
    void (*Reserved2)(void);
    void (*Show)(int show);
    void (*Release)(void);
    int (*GetBasicDocIndex)(void);
    int (*GetContrastDocIndex)(void);
    void (*Reserved7)(void);
    void (*OnContrastDone)(void);
    void (*Refresh)(void);
    void (*SetResultsReady)(int ready);
    uint8_t (*IsShown)(void);
    void (*OnRunState)(uint8_t done);
    void (*Reserved13)(void);
    void (*PreviousDifference)(void);
    void (*NextDifference)(void);
    uint8_t (*CanStepDifferences)(void);
    void (*OnBarsChanged)(void);
} VmHeaderModule;

/* The entry table GetHeaderModule gives; the frame uses entry 8 only. */
typedef struct VmHeaderEntryTable {
    void (*unused[8])(void);
    VmHeaderModule* (*GetOperations)(void);
} VmHeaderEntryTable;

typedef const VmHeaderEntryTable* (*VmGetHeaderModule)(void);

#ifdef __cplusplus
}
#endif

#endif
