#pragma once

// The numbers of Excel's BIFF8 workbook stream, for its writer and its reader: record
// ids, the records of a chart substream, BOF kinds, cell error codes and formula tokens.

#include <cstdint>

namespace harlock {

enum TbiffRecordId : uint16_t {
    biffFormula = 0x0006,
    biffEOF = 0x000A,
    biffCalcCount = 0x000C,
    biffCalcMode = 0x000D,
    biffPrecision = 0x000E,
    biffRefMode = 0x000F,
    biffDelta = 0x0010,
    biffIteration = 0x0011,
    biffProtect = 0x0012,
    biffPassword = 0x0013,
    biffHeader = 0x0014,
    biffFooter = 0x0015,
    biffExternSheet = 0x0017,
    biffName = 0x0018,
    biffWindowProtect = 0x0019,
    biffNote = 0x001C,
    biffSelection = 0x001D,
    biffDateMode = 0x0022,
    biffPrintHeaders = 0x002A,
    biffPrintGridLines = 0x002B,
    biffFilePass = 0x002F,
    biffFont = 0x0031,
    biffContinue = 0x003C,
    biffWindow1 = 0x003D,
    biffBackup = 0x0040,
    biffCodePage = 0x0042,
    biffDefColWidth = 0x0055,
    biffWriteAccess = 0x005C,
    biffObj = 0x005D,
    biffSaveRecalc = 0x005F,
    biffColInfo = 0x007D,
    biffGuts = 0x0080,
    biffWsBool = 0x0081,
    biffGridSet = 0x0082,
    biffHCenter = 0x0083,
    biffVCenter = 0x0084,
    biffBoundSheet = 0x0085,
    biffCountry = 0x008C,
    biffHideObj = 0x008D,
    biffPalette = 0x0092,
    biffFnGroupCount = 0x009C,
    biffMulRK = 0x00BD,
    biffMulBlank = 0x00BE,
    biffBookBool = 0x00DA,
    biffXF = 0x00E0,
    biffMergedCells = 0x00E5,
    biffBitmap = 0x00E9,
    biffMSODrawingGroup = 0x00EB,
    biffMSODrawing = 0x00EC,
    biffSST = 0x00FC,
    biffLabelSST = 0x00FD,
    biffDSF = 0x0161,
    biffSupBook = 0x01AE,
    biffProt4Rev = 0x01AF,
    biffTxo = 0x01B6,
    biffRefreshAll = 0x01B7,
    biffHLink = 0x01B8,
    biffProt4RevPass = 0x01BC,
    biffDimensions = 0x0200,
    biffBlank = 0x0201,
    biffNumber = 0x0203,
    biffLabel = 0x0204,
    biffBoolErr = 0x0205,
    biffString = 0x0207,
    biffBOF2 = 0x0209,
    biffArray = 0x0221,
    biffDefaultRowHeight = 0x0225,
    biffTable = 0x0236,
    biffWindow2 = 0x023E,
    biffRK = 0x027E,
    biffStyle = 0x0293,
    biffFormat = 0x041E,
    biffShrFmla = 0x04BC,
    biffHLinkTooltip = 0x0800,
    biffBOF = 0x0809,
};

// The records of a chart substream.
enum TxlsChartRecord : uint16_t {
    xcrPrintSize = 0x0033,
    xcrScl = 0x00A0,
    xcrSetup = 0x00A1,
    xcrUnits = 0x1001,
    xcrChart = 0x1002,
    xcrSeries = 0x1003,
    xcrDataFormat = 0x1006,
    xcrLineFormat = 0x1007,
    xcrAreaFormat = 0x100A,
    xcrSeriesText = 0x100D,
    xcrChartFormat = 0x1014,
    xcrLegend = 0x1015,
    xcrBar = 0x1017,
    xcrLine = 0x1018,
    xcrPie = 0x1019,
    xcrArea = 0x101A,
    xcrAxis = 0x101D,
    xcrTick = 0x101E,
    xcrValueRange = 0x101F,
    xcrCatSerRange = 0x1020,
    xcrAxisLineFormat = 0x1021,
    xcrDefaultText = 0x1024,
    xcrText = 0x1025,
    xcrFontX = 0x1026,
    xcrObjectLink = 0x1027,
    xcrFrame = 0x1032,
    xcrBegin = 0x1033,
    xcrEnd = 0x1034,
    xcrPlotArea = 0x1035,
    xcrChart3D = 0x103A,
    xcrRadar = 0x103E,
    xcrSurface = 0x103F,
    xcrRadarArea = 0x1040,
    xcrAxisParent = 0x1041,
    xcrShtProps = 0x1044,
    xcrSerToCrt = 0x1045,
    xcrAxesUsed = 0x1046,
    xcrPos = 0x104F,
    xcrAI = 0x1051,
    xcr3DBarShape = 0x105F,
    xcrFbi = 0x1060,
    xcrAxcExt = 0x1062,
    xcrPlotGrowth = 0x1064,
    xcrSIIndex = 0x1065,
};

// The substream kinds of a BOF record.
enum TxlsBOFKind : uint16_t {
    bofGlobals = 0x0005,
    bofVBModule = 0x0006,
    bofWorksheet = 0x0010,
    bofChart = 0x0020,
    bofMacroSheet = 0x0040,
};

// The error values of cells (BOOLERR) and of formula results.
enum TbiffErrorCode : uint8_t {
    becNull = 0x00,
    becDiv0 = 0x07,
    becValue = 0x0F,
    becRef = 0x17,
    becName = 0x1D,
    becNum = 0x24,
    becNA = 0x2A,
};

// Formula tokens. An operand token is named in its reference class (0x20-0x3F); the same
// token of the value class is PtgValue(token), of the array class PtgArray(token).
enum TptgToken : uint8_t {
    ptgEnd = 0x00, // the end of a token run (not stored; the length says where it ends)
    ptgExp = 0x01,
    ptgTbl = 0x02,
    ptgAdd = 0x03,
    ptgSub = 0x04,
    ptgMul = 0x05,
    ptgDiv = 0x06,
    ptgPower = 0x07,
    ptgConcat = 0x08,
    ptgLT = 0x09,
    ptgLE = 0x0A,
    ptgEQ = 0x0B,
    ptgGE = 0x0C,
    ptgGT = 0x0D,
    ptgNE = 0x0E,
    ptgIsect = 0x0F,
    ptgUnion = 0x10,
    ptgRange = 0x11,
    ptgUplus = 0x12,
    ptgUminus = 0x13,
    ptgPercent = 0x14,
    ptgParen = 0x15,
    ptgMissArg = 0x16,
    ptgStr = 0x17,
    ptgAttr = 0x19,
    ptgSheet = 0x1A,
    ptgEndSheet = 0x1B,
    ptgErr = 0x1C,
    ptgBool = 0x1D,
    ptgInt = 0x1E,
    ptgNum = 0x1F,
    ptgArray = 0x20,
    ptgFunc = 0x21,
    ptgFuncVar = 0x22,
    ptgName = 0x23,
    ptgRef = 0x24,
    ptgArea = 0x25,
    ptgMemArea = 0x26,
    ptgMemErr = 0x27,
    ptgMemNoMem = 0x28,
    ptgMemFunc = 0x29,
    ptgRefErr = 0x2A,
    ptgAreaErr = 0x2B,
    ptgRefN = 0x2C,
    ptgAreaN = 0x2D,
    ptgMemAreaN = 0x2E,
    ptgMemNoMemN = 0x2F,
    ptgNameX = 0x39,
    ptgRef3d = 0x3A,
    ptgArea3d = 0x3B,
    ptgRefErr3d = 0x3C,
    ptgAreaErr3d = 0x3D,
};

// The first and last operator token (ptgAdd .. ptgMissArg take no data).
constexpr uint8_t kPtgFirstOperator = ptgAdd;
constexpr uint8_t kPtgLastOperator = ptgMissArg;
// The classes of an operand token: bits 5-6.
constexpr uint8_t kPtgClassMask = 0x60;
constexpr uint8_t kPtgReferenceClass = 0x20;
constexpr uint8_t kPtgValueClass = 0x40;
constexpr uint8_t kPtgArrayClass = 0x60;

// An operand token of the value or the array class.
constexpr uint8_t PtgValue(TptgToken token)
{
    return uint8_t((token & ~kPtgClassMask) | kPtgValueClass);
}
constexpr uint8_t PtgArray(TptgToken token)
{
    return uint8_t((token & ~kPtgClassMask) | kPtgArrayClass);
}

} // namespace harlock
