#pragma once
// The device model's records as field tables: each field's keys, its reader and how it is
// written. The readers and the writer of the device JSON form both go by these tables, so a
// member is named once.

#include "base/json/json_record_reader.h"
#include "model/jtag_device.h"

namespace qv::model {

extern const base::json::RecordShape<BsrHighImpedanceControl> kHighImpedanceShape;
extern const base::json::RecordShape<JtagInstruction> kInstructionShape;
extern const base::json::RecordShape<JtagIdcodePattern> kPatternShape;
extern const base::json::RecordShape<Pin> kPinShape;
extern const base::json::RecordShape<JtagDevice> kDeviceShape;

}  // namespace qv::model
