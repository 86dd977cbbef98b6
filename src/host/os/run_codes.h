// The run-time error codes: the number a RunError carries, the process's exit code when one ends
// the run, and what the host operations return for a failure (0 for none). Their descriptions are
// in support/error_reporter.cpp.
#pragma once

#include <cstdint>

enum RunCode : int16_t {
    // DOS errors
    kInvalidFunction = 1,
    kFileNotFound = 2,
    kPathNotFound = 3,
    kTooManyOpenFiles = 4,
    kAccessDenied = 5,
    kInvalidHandle = 6,
    kInvalidAccessCode = 12,
    kInvalidDrive = 15,
    kCannotRemoveCurrentDirectory = 16,
    kRenameAcrossDrives = 17,
    kNoMoreFiles = 18,
    // I/O errors
    kDiskReadError = 100,
    kDiskWriteError = 101,
    kFileNotAssigned = 102,
    kFileNotOpen = 103,
    kFileNotOpenForInput = 104,
    kFileNotOpenForOutput = 105,
    kInvalidNumericFormat = 106,
    // Critical errors
    kWriteProtected = 150,
    kUnknownUnit = 151,
    kDriveNotReady = 152,
    kUnknownCommand = 153,
    kCrcError = 154,
    kBadRequestLength = 155,
    kSeekError = 156,
    kUnknownMediaType = 157,
    kSectorNotFound = 158,
    kPrinterOutOfPaper = 159,
    kDeviceWriteFault = 160,
    kDeviceReadFault = 161,
    kHardwareFailure = 162,
    // Fatal errors
    kDivisionByZero = 200,
    kRangeCheck = 201,
    kStackOverflow = 202,
    kHeapOverflow = 203,
    kInvalidPrinterOperation = 204,
    kFloatOverflow = 205,
    kFloatUnderflow = 206,
    kInvalidFloatOperation = 207,
    kOverlayManagerMissing = 208,
    kOverlayReadError = 209,
    kObjectNotInstalled = 210,
    kAbstractMethodCall = 211,
    kStreamRegistrationError = 212,
    kCollectionIndexRange = 213,
    kCollectionOverflow = 214,
    kArithmeticOverflow = 215,
    kGeneralProtectionFault = 216,
};

// Not a run-time error: what a host operation returns when a keyboard break stopped it. The run
// then ends as at a console write after a break (run_error::CheckOutcome sees to it).
constexpr int kKeyboardBreak = -1;
