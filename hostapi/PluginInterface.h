// Our own declarations of the filter plug-in interface between a host and a module,
// shared by the plug-ins and the stand-in host. Layouts follow the Windows binary
// interface: FilterRecord alone is packed to 4 bytes, every other record is naturally
// aligned. Only fixed-width types are used, so the native Linux build has the layout of
// Windows x64, and the 32-bit Windows build that of Windows x86 (4-byte pointers).
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "FourCC.h"

// Fixed-width aliases keep each record the same size on every build. Boolean is one byte while
// SPBoolean is four, so the two cannot replace each other in a record or a suite signature.
typedef int16_t OSErr;
typedef unsigned char Boolean;
// A 16.16 fixed-point number: 72.0 is stored as 72 × 65536 = 4718592.
typedef int32_t Fixed;
// Four characters held in one 32-bit value. The constants below build theirs with hostapi::FourCC,
// and the Descriptor aliases take the same form.
typedef uint32_t OSType;
typedef uint32_t DescriptorKeyID;
typedef uint32_t DescriptorTypeID;
typedef uint32_t DescriptorClassID;
typedef uint32_t DescriptorUnitID;
typedef uint32_t DescriptorEnumID;
typedef uint32_t DescriptorEnumTypeID;
// A Handle points to a pointer, so the block can move or change size while everyone holding the
// Handle still reaches it. HandleProcs creates, sizes and disposes of them.
typedef char* Ptr;
typedef char** Handle;
// The suite interface's own result and truth types, both 32 bits, unlike OSErr and Boolean.
typedef int32_t SPErr;
typedef int32_t SPBoolean;

// The vertical coordinate comes first, so a brace initialiser reads {v, h}. imageSize and every
// tile origin use this order.
struct Point {
    int16_t v;
    int16_t h;
};

// Edges in top, left, bottom, right order with 16-bit values, so a Rect cannot reach past 32767.
// VRect has the same shape with 32-bit edges.
struct Rect {
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
};

struct VRect {
    int32_t top;
    int32_t left;
    int32_t bottom;
    int32_t right;
};

// Three 16-bit channels with no padding, 6 bytes. This is why foreground follows background 6
// bytes later, at 42 and 48 on x64.
struct RGBColor {
    uint16_t red;
    uint16_t green;
    uint16_t blue;
};

// Four single bytes, so backColor and foreColor each take 4 bytes with no alignment demand.
typedef uint8_t FilterColor[4];

// Ten Fixed values, 40 bytes. In FilterRecord on x64 it starts at 176, and platformData follows at
// 176 + 40 = 216.
struct PlugInMonitor {
    Fixed gamma, redX, redY, greenX, greenY, blueX, blueY, whiteX, whiteY, ambient;
};

// A length-prefixed string: byte 0 holds the count, up to 255 characters follow, and no
// terminating zero is implied.
typedef unsigned char Str255[256];

// ---- Result codes -------------------------------------------------------------------------

constexpr OSErr noErr = 0;
// OSErr results: zero is success and each error is negative. The numbers are part of the binary
// interface, so a module compares against them by value.
constexpr OSErr userCanceledErr = -128;
constexpr OSErr memFullErr = -108;
constexpr OSErr paramErr = -50;
constexpr OSErr nilHandleErr = -109;
// Filter and host-capability errors sit in ranges of their own, apart from the general codes
// above.
constexpr OSErr filterBadParameters = -30100;
constexpr OSErr filterBadMode = -30101;
constexpr OSErr errPlugInHostInsufficient = -30900;
constexpr OSErr errPlugInPropertyUndefined = -30901;
constexpr OSErr errHostDoesNotSupportColStep = -30902;
constexpr OSErr errInvalidSamplePoint = -30903;
constexpr OSErr errReportString = -30904;

constexpr SPErr kSPNoError = 0;
// Suite results are four-character codes read as 32-bit numbers and compared whole, never as OSErr
// values.
constexpr SPErr kSPSuiteNotFoundError = SPErr(hostapi::FourCC("S!Fd"));
constexpr SPErr kSPBadParameterError = SPErr(hostapi::FourCC("Parm"));
constexpr SPErr kSPUnimplementedError = SPErr(hostapi::FourCC("!IMP"));

// ---- Selectors, modes, cases --------------------------------------------------------------

constexpr int16_t filterSelectorAbout = 0;
// The selector passed to the entry point names the step the module must run. Its numbers are part
// of the binary interface and cannot be renumbered.
constexpr int16_t filterSelectorParameters = 1;
constexpr int16_t filterSelectorPrepare = 2;
constexpr int16_t filterSelectorStart = 3;
constexpr int16_t filterSelectorContinue = 4;
constexpr int16_t filterSelectorFinish = 5;

// imageMode values. Like the selectors, they are fixed numbers that a module switches on.
constexpr int16_t plugInModeBitmap = 0;
constexpr int16_t plugInModeGrayScale = 1;
constexpr int16_t plugInModeIndexedColor = 2;
constexpr int16_t plugInModeRGBColor = 3;
constexpr int16_t plugInModeCMYKColor = 4;
constexpr int16_t plugInModeHSLColor = 5;
constexpr int16_t plugInModeHSBColor = 6;
constexpr int16_t plugInModeMultichannel = 7;
constexpr int16_t plugInModeDuotone = 8;
constexpr int16_t plugInModeLabColor = 9;

// ---- Callback types -------------------------------------------------------------------------

// Every procedure of the interface, the entry point included, uses the C calling convention.
// x64 has only one convention; on x86 cdecl is the compiler's default, and this check keeps
// a build whose default was changed (-mrtd) from making modules that no host can call, so
// the plain procedure types below are all cdecl.
#if defined(_WIN32) && !defined(_WIN64)
static_assert(std::is_same<void (*)(int16_t), void(__cdecl*)(int16_t)>::value,
              "the interface's procedures must be cdecl");
#endif

// Procedures the host places in FilterRecord. All their arguments are fixed-width except
// HostProc's data, which is pointer-sized: 8 bytes on x64 and 4 on x86.
typedef Boolean (*TestAbortProc)();
typedef void (*ProgressProc)(int32_t done, int32_t total);
typedef OSErr (*AdvanceStateProc)();
typedef void (*HostProc)(int16_t selector, intptr_t* data);

// ---- Property procedures (the host's answers about itself and the document; the filters ask
// for none, pihost offers them to play hosts that do) ------------------------------------------

typedef OSErr (*GetPropertyProc)(uint32_t signature, uint32_t key, int32_t index, intptr_t* simpleProperty,
                                 Handle* complexProperty);
// A simple property travels by value in the pointer-sized integer, and a complex one as a Handle.
// Each call names the property by signature, key and index.
typedef OSErr (*SetPropertyProc)(uint32_t signature, uint32_t key, int32_t index, intptr_t simpleProperty,
                                 Handle complexProperty);

// Each procedure table starts with a version and a count, so a module can check that a slot exists
// before calling it. The count 2 matches the two procedures of PropertyProcs.
constexpr int16_t kCurrentPropertyProcsVersion = 1;
constexpr int16_t kCurrentPropertyProcsCount = 2;

// Two 16-bit fields and then pointers. On x64 four padding bytes follow numPropertyProcs, so
// getPropertyProc lands at 8.
struct PropertyProcs {
    int16_t propertyProcsVersion;
    int16_t numPropertyProcs;
    GetPropertyProc getPropertyProc;
    SetPropertyProc setPropertyProc;
};

// ---- Handle procedures ------------------------------------------------------------------

typedef Handle (*NewPIHandleProc)(int32_t size);
typedef void (*DisposePIHandleProc)(Handle h);
typedef int32_t (*GetPIHandleSizeProc)(Handle h);
typedef OSErr (*SetPIHandleSizeProc)(Handle h, int32_t newSize);
typedef Ptr (*LockPIHandleProc)(Handle h, Boolean moveHigh);
typedef void (*UnlockPIHandleProc)(Handle h);
typedef void (*RecoverSpaceProc)(int32_t size);
typedef void (*DisposeRegularHandlePIHandleProc)(Handle h);

constexpr int16_t kCurrentHandleProcsVersion = 1;
// The count 8 matches the eight procedures of HandleProcs.
constexpr int16_t kCurrentHandleProcsCount = 8;

// Eight procedures follow the two 16-bit fields: 8 + 8 × 8 = 72 bytes on x64, with padding before
// newProc, and 4 + 8 × 4 = 36 on x86.
struct HandleProcs {
    int16_t handleProcsVersion;
    int16_t numHandleProcs;
    NewPIHandleProc newProc;
    DisposePIHandleProc disposeProc;
    GetPIHandleSizeProc getSizeProc;
    SetPIHandleSizeProc setSizeProc;
    LockPIHandleProc lockProc;
    UnlockPIHandleProc unlockProc;
    RecoverSpaceProc recoverSpaceProc;
    DisposeRegularHandlePIHandleProc disposeRegularHandleProc;
};

// ---- Colour services ---------------------------------------------------------------------

constexpr int16_t plugIncolorServicesChooseColor = 0;
// Values for the selector field of ColorServicesInfo, passed to the colorServices procedure.
constexpr int16_t plugIncolorServicesConvertColor = 1;
constexpr int16_t plugIncolorServicesSamplePoint = 2;
constexpr int16_t plugIncolorServicesGetSpecialColor = 3;

constexpr int16_t plugIncolorServicesChosenSpace = -1;
// Colour space numbers for sourceSpace and resultSpace.
constexpr int16_t plugIncolorServicesRGBSpace = 0;
constexpr int16_t plugIncolorServicesHSBSpace = 1;
constexpr int16_t plugIncolorServicesCMYKSpace = 2;
constexpr int16_t plugIncolorServicesLabSpace = 3;
constexpr int16_t plugIncolorServicesGraySpace = 4;
constexpr int16_t plugIncolorServicesHSLSpace = 5;
constexpr int16_t plugIncolorServicesXYZSpace = 6;

// Values for specialColorID in selectorParameter.
constexpr int32_t plugIncolorServicesForegroundColor = 0;
constexpr int32_t plugIncolorServicesBackgroundColor = 1;

// On x64 the two Booleans end at 12, and four padding bytes move the first pointer to 16. That
// puts colorComponents at 32 and the union at 48. On x86 the pointers are 4 bytes and padding runs
// only to 12, so they fall at 20 and 32.
struct ColorServicesInfo {
    int32_t infoSize;
    int16_t selector;
    int16_t sourceSpace;
    int16_t resultSpace;
    Boolean resultGamutInfoValid;
    Boolean resultInGamut;
    void* reservedSourceSpaceInfo;
    void* reservedResultSpaceInfo;
    int16_t colorComponents[4];
    void* reserved;
    // The union is pointer-sized, so the record ends at 48 + 8 = 56 on x64 and 32 + 4 = 36 on x86.
    union {
        Str255* pickerPrompt;
        Point* globalSamplePoint;
        int32_t specialColorID;
    } selectorParameter;
};

typedef OSErr (*ColorServicesProc)(ColorServicesInfo* info);

// ---- Scripting descriptors ---------------------------------------------------------------

typedef struct OpaqueReadDescriptor* PIReadDescriptor;
// Opaque tokens: a module only hands them back to the procedures of the table that made them.
typedef struct OpaqueWriteDescriptor* PIWriteDescriptor;
typedef Handle PIDescriptorHandle;

// Only 4-byte members and a byte array, so it is 276 bytes on both builds: 4 + 4 + 256 + 3 × 4.
struct PIDescriptorSimpleReference {
    DescriptorClassID desiredClass;
    DescriptorKeyID keyForm;
    struct {
        Str255 name;
        int32_t index;
        DescriptorTypeID type;
        DescriptorEnumID value;
    } keyData;
};

typedef PIReadDescriptor (*OpenReadDescriptorProc)(PIDescriptorHandle, DescriptorKeyID* keys);
typedef OSErr (*CloseReadDescriptorProc)(PIReadDescriptor);
typedef Boolean (*GetKeyProc)(PIReadDescriptor, DescriptorKeyID* key, DescriptorTypeID* type,
                              int32_t* flags);
typedef OSErr (*GetIntegerProc)(PIReadDescriptor, int32_t*);
typedef OSErr (*GetFloatProc)(PIReadDescriptor, double*);
typedef OSErr (*GetUnitFloatProc)(PIReadDescriptor, DescriptorUnitID*, double*);
typedef OSErr (*GetBooleanProc)(PIReadDescriptor, Boolean*);
typedef OSErr (*GetTextProc)(PIReadDescriptor, Handle*);
typedef OSErr (*GetAliasProc)(PIReadDescriptor, Handle*);
typedef OSErr (*GetEnumeratedProc)(PIReadDescriptor, DescriptorEnumID*);
typedef OSErr (*GetClassProc)(PIReadDescriptor, DescriptorClassID*);
typedef OSErr (*GetSimpleReferenceProc)(PIReadDescriptor, PIDescriptorSimpleReference*);
typedef OSErr (*GetObjectProc)(PIReadDescriptor, DescriptorClassID*, PIDescriptorHandle*);
typedef OSErr (*GetCountProc)(PIReadDescriptor, uint32_t*);
typedef OSErr (*GetStringProc)(PIReadDescriptor, Str255*);
typedef OSErr (*GetPinnedIntegerProc)(PIReadDescriptor, int32_t min, int32_t max, int32_t*);
typedef OSErr (*GetPinnedFloatProc)(PIReadDescriptor, const double* min, const double* max,
                                    double*);
typedef OSErr (*GetPinnedUnitFloatProc)(PIReadDescriptor, const double* min, const double* max,
                                        DescriptorUnitID*, double*);

// Eighteen procedures after the header: 8 + 18 × 8 = 152 bytes on x64, where padding follows the
// two 16-bit fields, and 4 + 18 × 4 = 76 on x86.
struct ReadDescriptorProcs {
    int16_t readDescriptorProcsVersion;
    int16_t numReadDescriptorProcs;
    OpenReadDescriptorProc openReadDescriptorProc;
    CloseReadDescriptorProc closeReadDescriptorProc;
    GetKeyProc getKeyProc;
    GetIntegerProc getIntegerProc;
    GetFloatProc getFloatProc;
    GetUnitFloatProc getUnitFloatProc;
    GetBooleanProc getBooleanProc;
    GetTextProc getTextProc;
    GetAliasProc getAliasProc;
    GetEnumeratedProc getEnumeratedProc;
    GetClassProc getClassProc;
    GetSimpleReferenceProc getSimpleReferenceProc;
    GetObjectProc getObjectProc;
    GetCountProc getCountProc;
    GetStringProc getStringProc;
    GetPinnedIntegerProc getPinnedIntegerProc;
    GetPinnedFloatProc getPinnedFloatProc;
    GetPinnedUnitFloatProc getPinnedUnitFloatProc;
};

typedef PIWriteDescriptor (*OpenWriteDescriptorProc)();
typedef OSErr (*CloseWriteDescriptorProc)(PIWriteDescriptor, PIDescriptorHandle*);
typedef OSErr (*PutIntegerProc)(PIWriteDescriptor, DescriptorKeyID, int32_t);
typedef OSErr (*PutFloatProc)(PIWriteDescriptor, DescriptorKeyID, const double*);
typedef OSErr (*PutUnitFloatProc)(PIWriteDescriptor, DescriptorKeyID, DescriptorUnitID,
                                  const double*);
typedef OSErr (*PutBooleanProc)(PIWriteDescriptor, DescriptorKeyID, Boolean);
typedef OSErr (*PutTextProc)(PIWriteDescriptor, DescriptorKeyID, Handle);
typedef OSErr (*PutAliasProc)(PIWriteDescriptor, DescriptorKeyID, Handle);
typedef OSErr (*PutEnumeratedProc)(PIWriteDescriptor, DescriptorKeyID, DescriptorTypeID,
                                   DescriptorEnumID);
typedef OSErr (*PutClassProc)(PIWriteDescriptor, DescriptorKeyID, DescriptorClassID);
typedef OSErr (*PutSimpleReferenceProc)(PIWriteDescriptor, DescriptorKeyID,
                                        const PIDescriptorSimpleReference*);
typedef OSErr (*PutObjectProc)(PIWriteDescriptor, DescriptorKeyID, DescriptorClassID,
                               PIDescriptorHandle);
typedef OSErr (*PutCountProc)(PIWriteDescriptor, DescriptorKeyID, uint32_t);
typedef OSErr (*PutStringProc)(PIWriteDescriptor, DescriptorKeyID, const unsigned char*);
typedef OSErr (*PutScopedClassProc)(PIWriteDescriptor, DescriptorKeyID, DescriptorClassID);
typedef OSErr (*PutScopedObjectProc)(PIWriteDescriptor, DescriptorKeyID, DescriptorClassID,
                                     PIDescriptorHandle);

// Sixteen procedures after the header: 8 + 16 × 8 = 136 bytes on x64 and 4 + 16 × 4 = 68 on x86.
struct WriteDescriptorProcs {
    int16_t writeDescriptorProcsVersion;
    int16_t numWriteDescriptorProcs;
    OpenWriteDescriptorProc openWriteDescriptorProc;
    CloseWriteDescriptorProc closeWriteDescriptorProc;
    PutIntegerProc putIntegerProc;
    PutFloatProc putFloatProc;
    PutUnitFloatProc putUnitFloatProc;
    PutBooleanProc putBooleanProc;
    PutTextProc putTextProc;
    PutAliasProc putAliasProc;
    PutEnumeratedProc putEnumeratedProc;
    PutClassProc putClassProc;
    PutSimpleReferenceProc putSimpleReferenceProc;
    PutObjectProc putObjectProc;
    PutCountProc putCountProc;
    PutStringProc putStringProc;
    PutScopedClassProc putScopedClassProc;
    PutScopedObjectProc putScopedObjectProc;
};

// The counts equal the procedures in each table, 18 for reading and 16 for writing. A table that
// grows needs its count raised to match.
constexpr int16_t kCurrentReadDescriptorProcsVersion = 0;
constexpr int16_t kCurrentReadDescriptorProcsCount = 18;
constexpr int16_t kCurrentWriteDescriptorProcsVersion = 0;
constexpr int16_t kCurrentWriteDescriptorProcsCount = 16;
constexpr int16_t kCurrentDescriptorParametersVersion = 0;

// Two sets that reuse 0 to 2 under different names, so the name, not the number, tells which set a
// value belongs to.
constexpr int16_t plugInDialogDontDisplay = 0;
constexpr int16_t plugInDialogDisplay = 1;
constexpr int16_t plugInDialogSilent = 2;

constexpr int16_t plugInDialogOptional = 0;
constexpr int16_t plugInDialogRequired = 1;
constexpr int16_t plugInDialogNone = 2;

// Three 16-bit fields take 6 bytes, and padding moves descriptor to 8 on both builds. The two
// procedure pointers then bring the size to 8 + 3 × 8 = 32 on x64 and 8 + 3 × 4 = 20 on x86.
struct PIDescriptorParameters {
    int16_t descriptorParametersVersion;
    int16_t playInfo;
    int16_t recordInfo;
    PIDescriptorHandle descriptor;
    WriteDescriptorProcs* writeDescriptorProcs;
    ReadDescriptorProcs* readDescriptorProcs;
};

// Type codes that name the kind of each descriptor value.
constexpr DescriptorTypeID typeInteger = hostapi::FourCC("long");
constexpr DescriptorTypeID typeBoolean = hostapi::FourCC("bool");
constexpr DescriptorTypeID typeChar = hostapi::FourCC("TEXT");
constexpr DescriptorTypeID typeFloat = hostapi::FourCC("doub");
constexpr DescriptorTypeID typeUnitFloat = hostapi::FourCC("UntF");
constexpr DescriptorTypeID typeEnumerated = hostapi::FourCC("enum");
constexpr DescriptorTypeID typeClass = hostapi::FourCC("type");
constexpr DescriptorTypeID typeAlias = hostapi::FourCC("alis");
constexpr DescriptorTypeID typeObject = hostapi::FourCC("Objc");
constexpr DescriptorTypeID typeNull = hostapi::FourCC("null");
constexpr DescriptorTypeID typeObjectReference = hostapi::FourCC("obj ");
constexpr DescriptorTypeID typeImageReference = hostapi::FourCC("#ImR");

// ---- Basic suite --------------------------------------------------------------------------

struct SPBasicSuite {
    // Seven procedure pointers and nothing else: 56 bytes on x64 and 28 on x86. Other suites are
    // reached by name and version through AcquireSuite and given back through ReleaseSuite.
    SPErr (*AcquireSuite)(const char* name, int32_t version, const void** suite);
    SPErr (*ReleaseSuite)(const char* name, int32_t version);
    SPBoolean (*IsEqual)(const char* token1, const char* token2);
    SPErr (*AllocateBlock)(size_t size, void** block);
    SPErr (*FreeBlock)(void* block);
    SPErr (*ReallocateBlock)(void* block, size_t newSize, void** newblock);
    SPErr (*Undefined)();
};

// A file specification as the Windows host fills it: a NUL-terminated narrow path.
struct SPPlatformFileSpecification {
    // A fixed 300-byte buffer on every build. The terminating zero must fit inside it, so a path
    // has at most 299 bytes.
    char path[300];
};

// Only BrowseUrl (slot 4) and GetPresetsFolderSpec (slot 12) are called; the other slots
// keep the table's shape.
typedef SPErr (*UnusedSuiteProc)();
// Thirteen pointer slots: 104 bytes on x64 and 52 on x86. GetPresetsFolderSpec is the twelfth
// slot, at 11 × 8 = 88 and 11 × 4 = 44.
struct PSGetFileListSuite5 {
    UnusedSuiteProc GetFileHandleList;
    UnusedSuiteProc GetBrowserNameList;
    UnusedSuiteProc BrowseUrlWithIndexBrowser;
    SPErr (*BrowseUrl)(const char* url);
    UnusedSuiteProc GetBrowserFileSpec;
    UnusedSuiteProc GetDefaultSystemScript;
    UnusedSuiteProc HasDoubleByteInString;
    UnusedSuiteProc GetWebTemplateFolderSpec;
    UnusedSuiteProc GetWebTemplateList;
    UnusedSuiteProc GetWindowsFileTypes;
    UnusedSuiteProc GetMacFileTypes;
    SPErr (*GetPresetsFolderSpec)(SPPlatformFileSpecification* spec);
    UnusedSuiteProc InvalidateFileBrowserCache;
};

struct PSGetPathSuite1 {
    void (*GetPathName)(SPPlatformFileSpecification* spec, char* path, int16_t maxLength);
};

// The name and version pairs under which the two suites above are asked for.
constexpr const char* kPSGetFileListSuite = "Photoshop GetFileList Suite for Plug-ins";
constexpr int32_t kPSGetFileListSuiteVersion5 = 5;
constexpr const char* kPSGetPathSuite = "Photoshop GetPath Suite for Plug-ins";
constexpr int32_t kPSGetPathSuiteVersion1 = 1;

// ---- Records ------------------------------------------------------------------------------

struct PlatformData {
    // A window handle carried as a pointer-sized integer, 8 bytes on x64 and 4 on x86.
    intptr_t hwnd;
};

// Three pointers and 244 reserved bytes: 24 + 244 = 268, rounded up to 272 for 8-byte alignment on
// x64, and 12 + 244 = 256 on x86.
struct AboutRecord {
    PlatformData* platformData;
    SPBasicSuite* sSPBasic;
    void* plugInRef;
    char reserved[244];
};

#pragma pack(push, 4)
// With 4-byte packing no member is moved to an 8-byte boundary. abortProc follows the 4-byte
// serialNumber at offset 4, where natural alignment would put it at 8, and the record's size is
// rounded to a multiple of 4 only.
struct FilterRecord {
    int32_t serialNumber;
    TestAbortProc abortProc;
    ProgressProc progressProc;
    Handle parameters;
    Point imageSize;
    int16_t planes;
    Rect filterRect;
    RGBColor background;
    RGBColor foreground;
    int32_t maxSpace;
    int32_t bufferSpace;
    Rect inRect;
    int16_t inLoPlane;
    int16_t inHiPlane;
    Rect outRect;
    int16_t outLoPlane;
    int16_t outHiPlane;
    void* inData;
    int32_t inRowBytes;
    void* outData;
    int32_t outRowBytes;
    // Three single-byte flags fill 112 to 114 on x64, and maskRect, which needs 2-byte alignment,
    // starts at 116.
    Boolean isFloating;
    Boolean haveMask;
    Boolean autoMask;
    Rect maskRect;
    void* maskData;
    int32_t maskRowBytes;
    FilterColor backColor;
    FilterColor foreColor;
    OSType hostSig;
    HostProc hostProc;
    int16_t imageMode;
    // imageMode takes 2 bytes at 156, so imageHRes is aligned up to 160.
    Fixed imageHRes;
    Fixed imageVRes;
    Point floatCoord;
    Point wholeSize;
    PlugInMonitor monitor;
    PlatformData* platformData;
    void* bufferProcs;
    void* resourceProcs;
    void (*processEvent)(void* event);
    void* displayPixels;
    HandleProcs* handleProcs;
    Boolean supportsDummyChannels;
    Boolean supportsAlternateLayouts;
    int16_t wantLayout;
    int16_t filterCase;
    int16_t dummyPlaneValue;
    void* premiereHook;
    AdvanceStateProc advanceState;
    Boolean supportsAbsolute;
    Boolean wantsAbsolute;
    // After two Booleans at 288 and 289 on x64, the packing puts this pointer at 292 rather than
    // 296.
    void* getPropertyObsolete;
    Boolean cannotUndo;
    Boolean supportsPadding;
    int16_t inputPadding;
    int16_t outputPadding;
    int16_t maskPadding;
    char samplingSupport;
    char reservedByte;
    // The 2-byte paddings and two chars end at 310 on x64, so inputRate is aligned to 312 and
    // colorServices follows maskRate at 320.
    Fixed inputRate;
    Fixed maskRate;
    ColorServicesProc colorServices;
    int16_t inLayerPlanes;
    int16_t inTransparencyMask;
    int16_t inLayerMasks;
    int16_t inInvertedLayerMasks;
    int16_t inNonLayerPlanes;
    int16_t outLayerPlanes;
    int16_t outTransparencyMask;
    int16_t outLayerMasks;
    int16_t outInvertedLayerMasks;
    int16_t outNonLayerPlanes;
    int16_t absLayerPlanes;
    int16_t absTransparencyMask;
    int16_t absLayerMasks;
    int16_t absInvertedLayerMasks;
    int16_t absNonLayerPlanes;
    int16_t inPreDummyPlanes;
    int16_t inPostDummyPlanes;
    int16_t outPreDummyPlanes;
    int16_t outPostDummyPlanes;
    int32_t inColumnBytes;
    int32_t inPlaneBytes;
    int32_t outColumnBytes;
    int32_t outPlaneBytes;
    void* imageServicesProcs;
    void* propertyProcs;
    int16_t inTileHeight;
    int16_t inTileWidth;
    Point inTileOrigin;
    int16_t absTileHeight;
    int16_t absTileWidth;
    Point absTileOrigin;
    int16_t outTileHeight;
    int16_t outTileWidth;
    Point outTileOrigin;
    int16_t maskTileHeight;
    int16_t maskTileWidth;
    Point maskTileOrigin;
    // On x64 the sixteen 16-bit tile fields end at 432, and the pointers from here on lie 8 bytes
    // apart: errorString 440 and sSPBasic 464.
    PIDescriptorParameters* descriptorParameters;
    Str255* errorString;
    void* channelPortProcs;
    void* documentInfo;
    SPBasicSuite* sSPBasic;
    void* plugInRef;
    int32_t depth;
    Handle iCCprofileData;
    int32_t iCCprofileSize;
    int32_t canUseICCProfiles;
    // Brings the record to 556 bytes on x64 (496 + 4 + 54 = 554, rounded to 556) and 452 on x86
    // (392 + 4 + 54 = 450, rounded to 452). A new field must take its room from here or the size
    // checks fail.
    char reserved[54];
};
#pragma pack(pop)

// A pointer type for the record, so code can name it in one word.
typedef FilterRecord* FilterRecordPtr;

// The entry point every module exports.
typedef void (*PluginMainProc)(int16_t selector, void* record, intptr_t* data, int16_t* result);

// The property list names the entry point once for each kind of code the module holds, under
// the key of that kind; a host looks for the key of its own kind only.
constexpr uint32_t kCodePropertyX64 = hostapi::FourCC("8664");
// sizeof(void*) picks the kind. It is 4 on an x86 build and 8 on x64 and on the native Linux
// build, which therefore uses the x64 key.
constexpr uint32_t kCodePropertyX86 = hostapi::FourCC("wx86");
// The kind this build makes (a module) or calls (a host).
constexpr uint32_t kNativeCodeProperty = sizeof(void*) == 4 ? kCodePropertyX86 : kCodePropertyX64;

// ---- Layout checks against the Windows x64 and x86 interfaces ---------------------------

#if INTPTR_MAX == INT64_MAX
static_assert(sizeof(Point) == 4 && sizeof(Rect) == 8 && sizeof(RGBColor) == 6, "scalars");
// Any change that moves a field stops the build here. Tracing the packing: serialNumber 0,
// abortProc 4, progressProc 12, parameters 20, imageSize 28.
static_assert(offsetof(FilterRecord, abortProc) == 4, "FilterRecord layout");
static_assert(offsetof(FilterRecord, progressProc) == 12, "FilterRecord layout");
static_assert(offsetof(FilterRecord, parameters) == 20, "FilterRecord layout");
static_assert(offsetof(FilterRecord, imageSize) == 28, "FilterRecord layout");
static_assert(offsetof(FilterRecord, planes) == 32, "FilterRecord layout");
static_assert(offsetof(FilterRecord, filterRect) == 34, "FilterRecord layout");
static_assert(offsetof(FilterRecord, background) == 42, "FilterRecord layout");
static_assert(offsetof(FilterRecord, foreground) == 48, "FilterRecord layout");
// foreground ends at 48 + 6 = 54, so the 4-byte maxSpace is aligned to 56.
static_assert(offsetof(FilterRecord, maxSpace) == 56, "FilterRecord layout");
static_assert(offsetof(FilterRecord, bufferSpace) == 60, "FilterRecord layout");
static_assert(offsetof(FilterRecord, inRect) == 64, "FilterRecord layout");
static_assert(offsetof(FilterRecord, inLoPlane) == 72, "FilterRecord layout");
static_assert(offsetof(FilterRecord, inHiPlane) == 74, "FilterRecord layout");
static_assert(offsetof(FilterRecord, outRect) == 76, "FilterRecord layout");
static_assert(offsetof(FilterRecord, outLoPlane) == 84, "FilterRecord layout");
static_assert(offsetof(FilterRecord, outHiPlane) == 86, "FilterRecord layout");
// outHiPlane ends at 86 + 2 = 88, so inData needs no padding.
static_assert(offsetof(FilterRecord, inData) == 88, "FilterRecord layout");
static_assert(offsetof(FilterRecord, inRowBytes) == 96, "FilterRecord layout");
static_assert(offsetof(FilterRecord, outData) == 100, "FilterRecord layout");
static_assert(offsetof(FilterRecord, outRowBytes) == 108, "FilterRecord layout");
static_assert(offsetof(FilterRecord, haveMask) == 113, "FilterRecord layout");
static_assert(offsetof(FilterRecord, maskRect) == 116, "FilterRecord layout");
// Trace: maskRect 116 to 124, maskData 124, maskRowBytes 132, backColor 136, foreColor 140,
// hostSig 144, hostProc 148.
static_assert(offsetof(FilterRecord, hostProc) == 148, "FilterRecord layout");
static_assert(offsetof(FilterRecord, imageMode) == 156, "FilterRecord layout");
static_assert(offsetof(FilterRecord, monitor) == 176, "FilterRecord layout");
static_assert(offsetof(FilterRecord, platformData) == 216, "FilterRecord layout");
static_assert(offsetof(FilterRecord, handleProcs) == 256, "FilterRecord layout");
// handleProcs ends at 264, then two Booleans and wantLayout fill 264 to 267, and filterCase sits
// at 268.
static_assert(offsetof(FilterRecord, filterCase) == 268, "FilterRecord layout");
static_assert(offsetof(FilterRecord, advanceState) == 280, "FilterRecord layout");
static_assert(offsetof(FilterRecord, getPropertyObsolete) == 292, "FilterRecord layout");
static_assert(offsetof(FilterRecord, inputRate) == 312, "FilterRecord layout");
static_assert(offsetof(FilterRecord, colorServices) == 320, "FilterRecord layout");
static_assert(offsetof(FilterRecord, outLayerPlanes) == 338, "FilterRecord layout");
// Nineteen 16-bit plane fields run from inLayerPlanes at 328 to outPostDummyPlanes at 364.
static_assert(offsetof(FilterRecord, outPostDummyPlanes) == 364, "FilterRecord layout");
static_assert(offsetof(FilterRecord, inColumnBytes) == 368, "FilterRecord layout");
static_assert(offsetof(FilterRecord, inPlaneBytes) == 372, "FilterRecord layout");
static_assert(offsetof(FilterRecord, outColumnBytes) == 376, "FilterRecord layout");
static_assert(offsetof(FilterRecord, outPlaneBytes) == 380, "FilterRecord layout");
// From outPlaneBytes at 380 come imageServicesProcs 384, propertyProcs 392, then four groups of
// height, width and origin, 8 bytes each from 400, so maskTileOrigin sits at 424 + 4 = 428.
static_assert(offsetof(FilterRecord, maskTileOrigin) == 428, "FilterRecord layout");
static_assert(offsetof(FilterRecord, descriptorParameters) == 432, "FilterRecord layout");
static_assert(offsetof(FilterRecord, sSPBasic) == 464, "FilterRecord layout");
static_assert(offsetof(FilterRecord, depth) == 480, "FilterRecord layout");
static_assert(offsetof(FilterRecord, canUseICCProfiles) == 496, "FilterRecord layout");
// The total must match the Windows x64 record byte for byte, since the module reads it as that
// layout.
static_assert(sizeof(FilterRecord) == 556, "FilterRecord size");

// The 272 includes 4 bytes of tail padding after reserved.
static_assert(sizeof(AboutRecord) == 272 && offsetof(AboutRecord, sSPBasic) == 8, "AboutRecord");
static_assert(sizeof(PlatformData) == 8, "PlatformData");
// newProc at 8 shows the padding after the two 16-bit fields.
static_assert(sizeof(HandleProcs) == 72 && offsetof(HandleProcs, newProc) == 8, "HandleProcs");
// Both offsets depend on the padding after the two Booleans.
static_assert(sizeof(ColorServicesInfo) == 56, "ColorServicesInfo");
static_assert(offsetof(ColorServicesInfo, colorComponents) == 32, "ColorServicesInfo");
static_assert(offsetof(ColorServicesInfo, selectorParameter) == 48, "ColorServicesInfo");
// descriptor at 8 shows the padding after the three 16-bit fields.
static_assert(sizeof(PIDescriptorParameters) == 32, "PIDescriptorParameters");
static_assert(offsetof(PIDescriptorParameters, descriptor) == 8, "PIDescriptorParameters");
static_assert(sizeof(ReadDescriptorProcs) == 152, "ReadDescriptorProcs");
static_assert(sizeof(WriteDescriptorProcs) == 136, "WriteDescriptorProcs");
// The same on both builds, since the record holds no pointers.
static_assert(sizeof(PIDescriptorSimpleReference) == 276, "PIDescriptorSimpleReference");
static_assert(sizeof(SPBasicSuite) == 56, "SPBasicSuite");
// Moving any slot would send a module's call to the wrong procedure, so the offset is checked as
// well as the size.
static_assert(sizeof(PSGetFileListSuite5) == 104, "PSGetFileListSuite5");
static_assert(offsetof(PSGetFileListSuite5, GetPresetsFolderSpec) == 88, "PSGetFileListSuite5");
static_assert(sizeof(SPPlatformFileSpecification) == 300, "SPPlatformFileSpecification");
#else
// Windows x86: every pointer and procedure is 4 bytes. Nothing in FilterRecord needs more
// than 4-byte alignment, so its packing changes nothing there, and the other records shrink
// with their pointers.
static_assert(sizeof(Point) == 4 && sizeof(Rect) == 8 && sizeof(RGBColor) == 6, "scalars");
static_assert(sizeof(void*) == 4 && sizeof(intptr_t) == 4, "32-bit pointers and data slot");
static_assert(offsetof(FilterRecord, abortProc) == 4, "FilterRecord layout");
// Trace on x86: serialNumber 0, abortProc 4, progressProc 8, parameters 12, imageSize 16.
static_assert(offsetof(FilterRecord, progressProc) == 8, "FilterRecord layout");
static_assert(offsetof(FilterRecord, parameters) == 12, "FilterRecord layout");
static_assert(offsetof(FilterRecord, imageSize) == 16, "FilterRecord layout");
static_assert(offsetof(FilterRecord, planes) == 20, "FilterRecord layout");
static_assert(offsetof(FilterRecord, filterRect) == 22, "FilterRecord layout");
static_assert(offsetof(FilterRecord, background) == 30, "FilterRecord layout");
static_assert(offsetof(FilterRecord, foreground) == 36, "FilterRecord layout");
static_assert(offsetof(FilterRecord, maxSpace) == 44, "FilterRecord layout");
static_assert(offsetof(FilterRecord, bufferSpace) == 48, "FilterRecord layout");
static_assert(offsetof(FilterRecord, inRect) == 52, "FilterRecord layout");
static_assert(offsetof(FilterRecord, inLoPlane) == 60, "FilterRecord layout");
static_assert(offsetof(FilterRecord, inHiPlane) == 62, "FilterRecord layout");
static_assert(offsetof(FilterRecord, outRect) == 64, "FilterRecord layout");
static_assert(offsetof(FilterRecord, outLoPlane) == 72, "FilterRecord layout");
static_assert(offsetof(FilterRecord, outHiPlane) == 74, "FilterRecord layout");
static_assert(offsetof(FilterRecord, inData) == 76, "FilterRecord layout");
static_assert(offsetof(FilterRecord, inRowBytes) == 80, "FilterRecord layout");
static_assert(offsetof(FilterRecord, outData) == 84, "FilterRecord layout");
static_assert(offsetof(FilterRecord, outRowBytes) == 88, "FilterRecord layout");
static_assert(offsetof(FilterRecord, haveMask) == 93, "FilterRecord layout");
static_assert(offsetof(FilterRecord, maskRect) == 96, "FilterRecord layout");
// Trace: maskRect 96 to 104, maskData 104, maskRowBytes 108, backColor 112, foreColor 116, hostSig
// 120, hostProc 124.
static_assert(offsetof(FilterRecord, hostProc) == 124, "FilterRecord layout");
static_assert(offsetof(FilterRecord, imageMode) == 128, "FilterRecord layout");
static_assert(offsetof(FilterRecord, monitor) == 148, "FilterRecord layout");
static_assert(offsetof(FilterRecord, platformData) == 188, "FilterRecord layout");
static_assert(offsetof(FilterRecord, handleProcs) == 208, "FilterRecord layout");
static_assert(offsetof(FilterRecord, filterCase) == 216, "FilterRecord layout");
static_assert(offsetof(FilterRecord, advanceState) == 224, "FilterRecord layout");
// advanceState ends at 228, and two Booleans fill 228 and 229, so this pointer is aligned to 232.
static_assert(offsetof(FilterRecord, getPropertyObsolete) == 232, "FilterRecord layout");
static_assert(offsetof(FilterRecord, inputRate) == 248, "FilterRecord layout");
static_assert(offsetof(FilterRecord, colorServices) == 256, "FilterRecord layout");
static_assert(offsetof(FilterRecord, outLayerPlanes) == 270, "FilterRecord layout");
static_assert(offsetof(FilterRecord, outPostDummyPlanes) == 296, "FilterRecord layout");
static_assert(offsetof(FilterRecord, inColumnBytes) == 300, "FilterRecord layout");
static_assert(offsetof(FilterRecord, inPlaneBytes) == 304, "FilterRecord layout");
static_assert(offsetof(FilterRecord, outColumnBytes) == 308, "FilterRecord layout");
static_assert(offsetof(FilterRecord, outPlaneBytes) == 312, "FilterRecord layout");
static_assert(offsetof(FilterRecord, imageServicesProcs) == 316, "FilterRecord layout");
static_assert(offsetof(FilterRecord, propertyProcs) == 320, "FilterRecord layout");
static_assert(offsetof(FilterRecord, maskTileOrigin) == 352, "FilterRecord layout");
static_assert(offsetof(FilterRecord, descriptorParameters) == 356, "FilterRecord layout");
static_assert(offsetof(FilterRecord, channelPortProcs) == 364, "FilterRecord layout");
static_assert(offsetof(FilterRecord, documentInfo) == 368, "FilterRecord layout");
static_assert(offsetof(FilterRecord, sSPBasic) == 372, "FilterRecord layout");
static_assert(offsetof(FilterRecord, depth) == 380, "FilterRecord layout");
static_assert(offsetof(FilterRecord, canUseICCProfiles) == 392, "FilterRecord layout");
// 392 + 4 + 54 = 450, rounded up to a multiple of 4.
static_assert(sizeof(FilterRecord) == 452, "FilterRecord size");

// Three 4-byte pointers plus 244 reserved bytes give 256 with no tail padding.
static_assert(sizeof(AboutRecord) == 256 && offsetof(AboutRecord, sSPBasic) == 4, "AboutRecord");
static_assert(sizeof(PlatformData) == 4, "PlatformData");
static_assert(sizeof(HandleProcs) == 36 && offsetof(HandleProcs, newProc) == 4, "HandleProcs");
static_assert(offsetof(HandleProcs, disposeRegularHandleProc) == 32, "HandleProcs");
// Two 16-bit fields padded to 12, two pointers, 8 bytes of components, a pointer and the 4-byte
// union.
static_assert(sizeof(ColorServicesInfo) == 36, "ColorServicesInfo");
static_assert(offsetof(ColorServicesInfo, reservedSourceSpaceInfo) == 12, "ColorServicesInfo");
static_assert(offsetof(ColorServicesInfo, colorComponents) == 20, "ColorServicesInfo");
static_assert(offsetof(ColorServicesInfo, selectorParameter) == 32, "ColorServicesInfo");
// Padding still moves descriptor to 8, then three 4-byte pointers end the record at 20.
static_assert(sizeof(PIDescriptorParameters) == 20, "PIDescriptorParameters");
static_assert(offsetof(PIDescriptorParameters, descriptor) == 8, "PIDescriptorParameters");
static_assert(offsetof(PIDescriptorParameters, readDescriptorProcs) == 16, "PIDescriptorParameters");
static_assert(sizeof(ReadDescriptorProcs) == 76, "ReadDescriptorProcs");
static_assert(sizeof(WriteDescriptorProcs) == 68, "WriteDescriptorProcs");
static_assert(sizeof(PIDescriptorSimpleReference) == 276, "PIDescriptorSimpleReference");
static_assert(sizeof(SPBasicSuite) == 28, "SPBasicSuite");
// Thirteen 4-byte slots, with GetPresetsFolderSpec twelfth at 11 × 4 = 44.
static_assert(sizeof(PSGetFileListSuite5) == 52, "PSGetFileListSuite5");
static_assert(offsetof(PSGetFileListSuite5, GetPresetsFolderSpec) == 44, "PSGetFileListSuite5");
static_assert(sizeof(SPPlatformFileSpecification) == 300, "SPPlatformFileSpecification");
#endif
