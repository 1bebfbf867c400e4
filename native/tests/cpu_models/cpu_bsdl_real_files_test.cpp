// Vendor CPU BSDL files through the strict reader: the ST STM32F469/479 files build a profile
// with the values their attributes state; the Cortex-M TAP-only file has no pin to observe.

#include <gtest/gtest.h>

#include "cpu_bsdl_fixture.h"
#include "cpu_models/cpu_model_builder.h"

namespace qv::cpu_models {
namespace {

struct CpuFile {
    const char* file;
    const char* entity;
    std::uint64_t port_bits;  // the port clause's bits, linkage ports included
    std::size_t observable;   // BC_4 INPUT cells of the I/O pins
};

// Each STM32F469/479 package: IR 5, 490 cells, SAMPLE 00010, INSTRUCTION_CAPTURE XXX01,
// IDCODE XXXX 0110010000110100 00000100000 1, COMPLIANCE_PATTERNS present.
const CpuFile kStm32Files[] = {
    {"STM32F469_F479_LQFP176.bsd", "STM32F469_F479_LQFP176", 177, 127},
    {"STM32F469_F479_LQFP208.bsdl", "STM32F469_F479_LQFP208", 208, 155},
    {"STM32F469_F479_UFBGA169.bsd", "STM32F469_F479_UFBGA169", 169, 124},
};

const CpuObservableIo* pin_named(const CpuProfile& profile, std::string_view name) {
    for (const CpuObservableIo& pin : profile.observable_io) {
        if (pin.name == name) return &pin;
    }
    return nullptr;
}

TEST(CpuBsdlRealFiles, Stm32PackagesBuildTheirProfiles) {
    for (const CpuFile& f : kStm32Files) {
        SCOPED_TRACE(f.file);
        const auto profile = build_cpu_model_from_bsdl(read_bsdl_fixture(f.file));
        ASSERT_TRUE(profile.ok()) << message(profile.error());
        EXPECT_EQ(profile->entity_name, f.entity);
        EXPECT_TRUE(profile->source_file_name.empty());
        EXPECT_EQ(profile->ir_len, 5u);
        EXPECT_EQ(profile->bsr_len, 490u);
        EXPECT_EQ(profile->port_bits, f.port_bits);
        EXPECT_TRUE(profile->has_compliance_patterns);
        EXPECT_EQ(profile->sample_opcode, CpuBitVector{0x02});
        ASSERT_TRUE(profile->instruction_capture.has_value());
        EXPECT_EQ(profile->instruction_capture->value_bits, CpuBitVector{0x01});
        EXPECT_EQ(profile->instruction_capture->care_bits, CpuBitVector{0x03});
        EXPECT_EQ(profile->id_rule.kind, CpuIdcodeRuleKind::SingleTap);
        EXPECT_EQ(profile->id_rule.entries, (std::vector<CpuIdcodePattern>{{0x06434041, 0x0FFFFFFF}}));

        ASSERT_EQ(profile->observable_io.size(), f.observable);
        EXPECT_EQ(profile->observable_io.front(), (CpuObservableIo{"PI7", 0}));
        for (std::size_t i = 1; i < profile->observable_io.size(); ++i)
            EXPECT_LT(profile->observable_io[i - 1].cell, profile->observable_io[i].cell);
        ASSERT_NE(pin_named(*profile, "BOOT0"), nullptr);
        EXPECT_EQ(pin_named(*profile, "BOOT0")->cell, 24u);
        ASSERT_NE(pin_named(*profile, "PA0"), nullptr);
        EXPECT_EQ(pin_named(*profile, "PA0")->cell, 391u);
        EXPECT_EQ(pin_named(*profile, "NRST"), nullptr);  // no boundary cell
    }
}

TEST(CpuBsdlRealFiles, CrLfLineEndsReadLikeLineFeeds) {
    const std::string lf = read_bsdl_fixture("STM32F469_F479_LQFP176.bsd");
    std::string crlf;
    for (char c : lf) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    const auto from_lf = build_cpu_model_from_bsdl(lf);
    const auto from_crlf = build_cpu_model_from_bsdl(crlf);
    ASSERT_TRUE(from_lf.ok());
    ASSERT_TRUE(from_crlf.ok()) << message(from_crlf.error());
    EXPECT_EQ(from_crlf->observable_io, from_lf->observable_io);
    EXPECT_EQ(from_crlf->port_bits, from_lf->port_bits);
}

TEST(CpuBsdlRealFiles, CortexTapOnlyFileHasNoObservableCell) {
    // Everything up to the boundary register reads; its one cell is a BC_0 internal cell.
    const auto profile = build_cpu_model_from_bsdl(read_bsdl_fixture("CortexMx.bsd"));
    ASSERT_FALSE(profile.ok());
    EXPECT_EQ(profile.error(), CpuBsdlError::NoObservableCells);
}

}  // namespace
}  // namespace qv::cpu_models
