// The commands of a document's menus that open a dialog, a window or a bar of their own: the
// sweeps of the program's windows walk them.
#pragma once

namespace velmora_road {

// The decoders the program lists in Bus Property.
inline constexpr int kDecoderCount = 20;

// A menu command and whether it opens a modal window (else a window or bar of its own).
struct SweptCommand {
    unsigned id;
    const char* what;
    bool modal;
};

inline constexpr SweptCommand kSweptCommands[] = {
    {57601, "Open", true},
    {32798, "Sampling Setup", true},
    {32773, "Channels Setup", true},
    {32934, "Signal Filter Setup", true},
    {32783, "Color", true},
    {32810, "Bus Trigger Setup", true},
    {32857, "Channel Trigger Setup", true},
    {32897, "Trigger Property", true},
    {33080, "Pulse Width Trigger Module", true},  // its warning, then the module's dialog
    {33120, "Noise Filter", true},
    {33172, "Bus Width Filter", true},
    {33158, "Data Contrast", false},
    {32799, "Find Data Value", false},
    {33164, "Find Pulse Width", false},
    {33069, "Go To More", true},
    {33063, "Add Bar", true},
    {33070, "Delete Bar", true},
    {32969, "Customize", true},
    {33116, "Color Setting", true},
    {33075, "Bus Property", true},
    {33166, "Multi-stacked Settings", true},
    {33223, "Image Encode", true},
    {33216, "DSO-stacked Settings", true},
    {33212, "Logic Mode", true},
    {33213, "Frequency Mode", true},
    {33161, "Memory Analyzer", false},
    {33126, "Bus Packet List", false},
    {33088, "Statistics Window", false},
    {33030, "Export Waveform", true},
    {33135, "Export Packet List", true},
    {57604, "Save As", true},
    {57606, "Print Setup", true},
    {57609, "Print Preview", true},
    {57607, "Print", true},
    {32961, "Debug Parameters", true},
    {32970, "Debug Ram Data", true},
    {57664, "About", true},
};

}  // namespace velmora_road
