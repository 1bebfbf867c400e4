#include "backends/openocd_jtag/openocd_jtag_link.h"

#include <algorithm>

#include "backends/tool_session/temp_script.h"

namespace qv::backends::openocd_jtag {
namespace {

using K = JtagLinkErrorKind;

Result<std::vector<std::string>, JtagLinkError> adapter_arguments(const AdapterConfig& adapter) {
    if (adapter.adapter_commands_for_tests) return std::vector<std::string>{"-c", *adapter.adapter_commands_for_tests};
    if (adapter.remote_bitbang) {
        auto host = safe_setting(adapter.remote_bitbang->host);
        if (!host) return err(std::move(host).error());
        auto port = safe_setting(adapter.remote_bitbang->port);
        if (!port) return err(std::move(port).error());
        return std::vector<std::string>{"-c", "adapter driver remote_bitbang", "-c", "remote_bitbang host " + *host,
                                        "-c", "remote_bitbang port " + *port, "-c", "transport select jtag"};
    }
    auto file = safe_setting(adapter.interface_config);
    if (!file) return err(std::move(file).error());
    std::vector<std::string> args = {"-f", *file};
    if (adapter.serial_number) {
        auto serial = safe_setting(*adapter.serial_number);
        if (!serial) return err(std::move(serial).error());
        args.insert(args.end(), {"-c", "adapter serial " + *serial});
    }
    // Interface files for adapters that also speak SWD leave the transport open.
    args.insert(args.end(), {"-c", "transport select jtag"});
    return args;
}

Result<openocd_tcl::OpenOcdProcess, JtagLinkError> start_openocd(const std::vector<std::string>& adapter_args,
                                                                 const LinkOptions& options,
                                                                 const std::vector<TapDeclaration>& declarations) {
    std::string newtaps;
    if (!declarations.empty()) {
        auto commands = newtap_commands(declarations);
        if (!commands) return err(std::move(commands).error());
        newtaps = std::move(commands).value();
    }
    openocd_tcl::ProcessOptions process_options;
    process_options.program = options.program;
    process_options.start_timeout = options.start_timeout;
    process_options.request_timeout = options.request_timeout;
    // Chain reads run on job threads that end; openocd lasts as long as the connection.
    process_options.outlive_starting_thread = true;
    process_options.args_before_port = {"-s", options.scripts.string()};
    process_options.args_before_port.insert(process_options.args_before_port.end(), adapter_args.begin(),
                                            adapter_args.end());
    // The chain is declared over the Tcl port, before `init` opens the adapter.
    process_options.args_before_port.insert(process_options.args_before_port.end(),
                                            {"-c", adapter_speed_command(options.tck_hz), "-c", "noinit"});
    auto process = openocd_tcl::OpenOcdProcess::start(process_options);
    if (!process) return err(from_openocd(process.error()));
    if (!newtaps.empty()) {
        auto declared = process->request(newtaps);
        if (!declared) return err(from_openocd(declared.error()));
    }
    auto init = process->request_within("init", options.start_timeout);
    if (!init) return err(from_openocd(init.error()));
    return std::move(process).value();
}

// The first line of the log that reports an IR capture OpenOCD did not expect.
std::optional<std::string> ir_capture_complaint(const std::string& log) {
    const std::size_t at = log.find("IR capture error");
    if (at == std::string::npos) return std::nullopt;
    const std::size_t start = log.rfind('\n', at);
    const std::size_t end = log.find('\n', at);
    std::string line = log.substr(start == std::string::npos ? 0 : start + 1,
                                  end == std::string::npos ? std::string::npos : end - (start == std::string::npos ? 0 : start + 1));
    if (line.starts_with("Error: ")) line.erase(0, 7);
    return line;
}

// Nothing when the rows (OpenOCD's order) are the declared chain (TDI end first); else what differs.
std::optional<std::string> chain_difference(const std::vector<ScanChainRow>& rows,
                                            const std::vector<TapDeclaration>& declared) {
    if (rows.size() != declared.size())
        return "OpenOCD found " + std::to_string(rows.size()) + (rows.size() == 1 ? " device" : " devices") +
               " where " + std::to_string(declared.size()) + (declared.size() == 1 ? " was" : " were") + " declared";
    for (std::size_t i = 0; i < declared.size(); ++i) {
        const ScanChainRow& row = rows[rows.size() - 1 - i];
        const TapDeclaration& tap = declared[i];
        if (row.tap != tap_name(i + 1)) return "OpenOCD lists " + row.tap + " where " + tap_name(i + 1) + " belongs";
        if (tap.idcode && row.idcode != tap.idcode)
            return "device " + std::to_string(i + 1) + " reads IDCODE " +
                   (row.idcode ? hex32(*row.idcode) : std::string("none")) + " where " + hex32(*tap.idcode) +
                   " was declared";
    }
    return std::nullopt;
}

}  // namespace

Result<OpenOcdJtagLink, JtagLinkError> OpenOcdJtagLink::open(const AdapterConfig& adapter, const LinkOptions& options) {
    auto args = adapter_arguments(adapter);
    if (!args) return err(std::move(args).error());
    auto process = start_openocd(*args, options, {});
    if (!process) return err(std::move(process).error());
    return OpenOcdJtagLink(std::move(args).value(), options, std::move(process).value());
}

Status<JtagLinkError> OpenOcdJtagLink::restart(const std::vector<TapDeclaration>& declarations) {
    process_.close();
    declared_.clear();
    probing_ = false;
    prepared_dr_length_ = 0;
    auto process = start_openocd(adapter_args_, options_, declarations);
    if (!process) return err(std::move(process).error());
    process_ = std::move(process).value();
    probing_ = declarations.empty();
    fresh_probe_ = probing_;
    declared_ = declarations;
    return ok_unit();
}

Result<std::vector<ScanChainRow>, JtagLinkError> OpenOcdJtagLink::scan_chain() {
    auto reply = process_.request("scan_chain");
    if (!reply) return err(from_openocd(reply.error()));
    return parse_scan_chain(*reply);
}

Result<std::vector<std::optional<std::uint32_t>>, JtagLinkError> OpenOcdJtagLink::read_idcodes() {
    if (!probing_ || !fresh_probe_) {
        if (auto restarted = restart({}); !restarted) return err(std::move(restarted).error());
    }
    fresh_probe_ = false;
    auto rows = scan_chain();
    if (!rows) return err(std::move(rows).error());
    if (rows->empty()) return err(JtagLinkError(K::NoDevices));
    std::vector<std::optional<std::uint32_t>> idcodes;
    for (auto it = rows->rbegin(); it != rows->rend(); ++it) idcodes.push_back(it->idcode);
    return idcodes;
}

Status<JtagLinkError> OpenOcdJtagLink::declare_chain(const std::vector<TapDeclaration>& chain) {
    if (chain.empty()) return err(JtagLinkError(K::NoDevices));
    if (auto checked = newtap_commands(chain); !checked) return err(std::move(checked).error());
    if (auto restarted = restart(chain); !restarted) return err(std::move(restarted).error());
    std::optional<std::string> difference = ir_capture_complaint(process_.log_text());
    if (!difference) {
        auto rows = scan_chain();
        if (!rows) return err(std::move(rows).error());
        difference = chain_difference(*rows, chain);
    }
    if (!difference) {
        // OpenOCD checks only each TAP's two low capture bits, which an IR declared too long at
        // the TDI end passes; the whole path's length is measured here.
        auto measured = ir_path_matches(chain);
        if (!measured) return err(std::move(measured).error());
        difference = std::move(measured).value();
    }
    if (difference) {
        // Left probing, so nothing is ever shifted through a chain declared wrongly.
        if (auto restarted = restart({}); !restarted) return err(std::move(restarted).error());
        return err(JtagLinkError(K::ChainMismatch, *difference));
    }
    return ok_unit();
}

Result<std::optional<std::string>, JtagLinkError> OpenOcdJtagLink::ir_path_matches(
    const std::vector<TapDeclaration>& chain) {
    std::uint32_t total = 0;
    for (const TapDeclaration& tap : chain) total += tap.ir_length;
    auto file = tool_session::TempScript::write("openocd_ir_path", ir_path_check_svf(total));
    if (!file) return err(JtagLinkError(K::CheckFailed, file.error()));
    auto command = svf_command(file->path().string());
    if (!command) return err(std::move(command).error());
    auto played = process_.request(*command);
    if (played) return std::optional<std::string>();
    if (played.error().kind != openocd_tcl::OpenOcdErrorKind::CommandFailed) return err(from_openocd(played.error()));
    return std::optional<std::string>("the instruction registers are not " + std::to_string(total) +
                                      " bits long in all, as declared");
}

Result<std::uint32_t, JtagLinkError> OpenOcdJtagLink::set_tck(std::uint32_t tck_hz) {
    const auto refused = [&](std::string_view fallback) {
        return err(JtagLinkError(K::TckNotSettable, process_.last_words(fallback)));
    };
    auto set = process_.request(adapter_speed_command(tck_hz));
    if (!set) {
        if (set.error().kind != openocd_tcl::OpenOcdErrorKind::CommandFailed) return err(from_openocd(set.error()));
        return refused(set.error().detail);
    }
    std::optional<std::uint32_t> running = parse_adapter_speed(*set);
    if (!running) {
        auto asked = process_.request("adapter speed");
        if (!asked) return err(from_openocd(asked.error()));
        running = parse_adapter_speed(*asked);
    }
    if (!running) return refused("OpenOCD did not report the clock it runs.");
    options_.tck_hz = tck_hz;
    return *running;
}

Status<JtagLinkError> OpenOcdJtagLink::prepare_scans(std::size_t position, const std::vector<std::uint8_t>& ir_bytes,
                                                           std::uint32_t ir_length,
                                                           const std::vector<std::uint8_t>& dr_fill,
                                                           std::uint32_t dr_length) {
    prepared_dr_length_ = 0;
    if (declared_.empty()) return err(JtagLinkError(K::ChainNotDeclared));
    if (position == 0 || position > declared_.size())
        return err(JtagLinkError(K::NoSuchTap, std::to_string(position)));
    if (declared_[position - 1].ir_length != ir_length)
        return err(JtagLinkError(K::BadScanData, "the instruction is " + std::to_string(ir_length) +
                                                     " bits long where the device's IR has " +
                                                     std::to_string(declared_[position - 1].ir_length)));
    auto irscan = irscan_command(position, ir_bytes, ir_length);
    if (!irscan) return err(std::move(irscan).error());
    auto proc = boundary_batch_proc(position, dr_fill, dr_length);
    if (!proc) return err(std::move(proc).error());
    for (const std::string* command : {&*irscan, &*proc}) {
        auto done = process_.request(*command);
        if (!done) return err(from_openocd(done.error()));
    }
    prepared_dr_length_ = dr_length;
    return ok_unit();
}

Result<std::vector<std::vector<std::uint8_t>>, JtagLinkError> OpenOcdJtagLink::read_scans(std::size_t count) {
    if (prepared_dr_length_ == 0) return err(JtagLinkError(K::ChainNotDeclared));
    // Room for a slow clock: every bit of every scan at the asked TCK, four times over.
    const std::uint64_t bits = static_cast<std::uint64_t>(count) * (prepared_dr_length_ + declared_.size() + 8);
    const auto shifting = std::chrono::milliseconds(bits * 4000 / std::max<std::uint32_t>(options_.tck_hz, 1000));
    auto reply = process_.request_within(std::string(kBatchProc) + " " + std::to_string(count),
                                         options_.request_timeout + shifting);
    if (!reply) return err(from_openocd(reply.error()));
    return parse_boundary_batch(*reply, count, prepared_dr_length_);
}

}  // namespace qv::backends::openocd_jtag
