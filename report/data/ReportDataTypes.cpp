/*
 * Maps each data-set field type to the report data type the engine uses for its values.
 */
#include "report/data/ReportDataTypes.h"

TReportDataType reportDataType(TReportFieldType type) {
    using F = TReportFieldType;
    using D = TReportDataType;
    switch (type) {
    // Unknown types are read as text.
    case F::ftUnknown:
    case F::ftString:
    case F::ftFixedChar:
    case F::ftWideString:
        return D::dtString;
    case F::ftSmallint:
    case F::ftInteger:
    case F::ftWord:
    case F::ftAutoInc:
        return D::dtInteger;
    case F::ftBoolean:
        return D::dtBoolean;
    case F::ftFloat:
        return D::dtFloat;
    case F::ftCurrency:
        return D::dtCurrency;
    case F::ftBCD:
    case F::ftFMTBcd:
        return D::dtBCD;
    case F::ftDate:
        return D::dtDate;
    case F::ftTime:
        return D::dtTime;
    case F::ftDateTime:
    case F::ftTimeStamp:
        return D::dtDateTime;
    case F::ftMemo:
        return D::dtMemo;
    case F::ftGraphic:
        return D::dtGraphic;
    case F::ftLargeint:
        return D::dtInt64;
    // Every field type not listed above is treated as a blob, including binary, object, guid,
    // variant and formatted memo types.
    default:
        return D::dtBlob;
    }
}
