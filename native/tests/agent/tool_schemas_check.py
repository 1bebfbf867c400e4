#!/usr/bin/env python3
"""Checks the MCP tool catalogue's input schemas with a real JSON Schema validator.

Usage: tool_schemas_check.py <path of tool_catalogue_dump>

Every schema must be valid under the JSON Schema 2020-12 and draft-07 meta-schemas and keep to
the catalogue's conventions (object roots, integer numbers only, a closed set of keywords).
Then sample arguments are judged against the advertised schemas and must come out as the tool
descriptions promise; for the board-control tool, the alternatives each sample matches are named.
"""

import json
import subprocess
import sys

try:
    import jsonschema
    from jsonschema import Draft7Validator, Draft202012Validator
except ImportError:
    sys.exit("FAIL: the Python module jsonschema is missing; install Debian's python3-jsonschema "
             "(scripts/install-deps.sh) to run this check")

ALLOWED_KEYWORDS = {
    "type", "properties", "required", "additionalProperties", "anyOf", "oneOf", "minimum", "maximum",
    "minLength", "maxLength", "enum", "const", "default", "description", "items", "minItems",
    "maxItems", "uniqueItems",
}

LONG_TEXT = "é" * 4096  # 4096 characters, 8192 bytes of UTF-8

# (tool, arguments, valid under the schema, board-control alternatives matched (1-based) or None)
JUDGED = [
    ("quellmar_de1_control", {"action": "write_control", "control": 255}, True, [5]),
    ("quellmar_de1_control", {"action": "write_control", "control": 0}, True, [5]),
    ("quellmar_de1_control", {"action": "write_control", "control": 256}, False, []),
    ("quellmar_de1_control", {"action": "write_control", "control": -1}, False, []),
    ("quellmar_de1_control", {"action": "write_control"}, False, []),
    ("quellmar_de1_control", {"action": "read_status", "control": 1}, False, []),
    ("quellmar_de1_control", {"action": "read_status"}, True, [4]),
    ("quellmar_de1_control", {"action": "initialize"}, True, [1]),
    ("quellmar_de1_control", {"action": "clear_errors"}, True, [6]),
    ("quellmar_de1_control", {"action": "reset"}, False, []),
    ("quellmar_de1_control", {}, False, []),
    ("quellmar_status", {}, True, None),
    ("quellmar_status", {"x": 1}, False, None),
    ("quellmar_logs", {}, True, None),
    ("quellmar_logs", {"limit": 1000}, True, None),
    ("quellmar_logs", {"limit": 1001}, False, None),
    ("quellmar_logs", {"limit": 0}, False, None),
    ("quellmar_logs", {"limit": "50"}, False, None),
    ("quellmar_ai_debug_messages", {"after_id": 0, "limit": 128}, True, None),
    ("quellmar_ai_debug_messages", {"limit": 129}, False, None),
    ("quellmar_ai_debug_reply", {"text": "hi"}, True, None),
    ("quellmar_ai_debug_reply", {"text": "hi", "reply_to": 1}, True, None),
    ("quellmar_ai_debug_reply", {"text": "hi", "reply_to": 0}, False, None),
    ("quellmar_ai_debug_reply", {"reply_to": 1}, False, None),
    ("quellmar_ai_debug_reply", {"text": ""}, False, None),
    ("quellmar_ai_debug_reply", {"text": LONG_TEXT}, True, None),
    ("quellmar_ai_debug_reply", {"text": LONG_TEXT + "e"}, False, None),
    ("quellmar_select_adapter", {"index": 99}, True, None),
    ("quellmar_select_adapter", {}, False, None),
    ("quellmar_configure_capture", {"sample_interval_us": 10}, True, None),
    ("quellmar_configure_capture", {"sample_interval_us": 60000000}, True, None),
    ("quellmar_configure_capture", {"sample_interval_us": 9}, False, None),
    ("quellmar_configure_capture", {"sample_interval_us": 60000001}, False, None),
    ("quellmar_waveform_view", {}, True, None),
    ("quellmar_waveform_view", {"show_input_traces": True}, True, None),
    ("quellmar_waveform_view", {"show_input_traces": 1}, False, None),
    ("quellmar_load_device_files", {}, True, None),
    ("quellmar_load_device_files", {"bsdl_path": ""}, False, None),
    ("quellmar_load_device_files", {"pin_assignment_path": ""}, False, None),
    ("quellmar_import_topjtag_project", {"path": ""}, False, None),
    ("quellmar_load_waveform", {"target": "main_waveform", "path": "/w.qm"}, True, None),
    ("quellmar_load_waveform", {"target": "main_waveform", "path": ""}, False, None),
    ("quellmar_load_waveform", {"target": "replay", "path": "/w.qm"}, False, None),
    ("quellmar_capture_waveform_report", {"target": "cpu_package", "output_path": ""}, False, None),
    ("quellmar_save_waveform", {"path": ""}, False, None),
    ("quellmar_export_waveform", {"format": "vcd", "path": ""}, False, None),
    ("quellmar_export_waveform", {"path": "/w.csv"}, False, None),
    ("quellmar_waveform_signals", {}, True, None),
    ("quellmar_waveform_signals", {"visible_only": "true"}, False, None),
    ("quellmar_waveform_edges", {}, False, None),
    ("quellmar_waveform_edges", {"signals": ["clk", 3]}, True, None),
    ("quellmar_waveform_edges", {"signals": [""]}, False, None),
    ("quellmar_waveform_edges", {"signals": [-1]}, False, None),
    ("quellmar_waveform_edges", {"signals": ["a"] * 65}, False, None),
    ("quellmar_waveform_edges", {"signals": ["a"], "limit": 10001}, False, None),
    ("quellmar_check_timing", {"checks": []}, False, None),
    ("quellmar_check_timing",
     {"checks": [{"type": "delay", "id": "d", "from": {"signal": "a"}, "to": {"signal": 2, "occurrence": 20000}}]}, True, None),
    ("quellmar_check_timing",
     {"checks": [{"type": "delay", "id": "d", "from": {"signal": "a", "occurrence": 0}, "to": {"signal": 2}}]}, False, None),
    ("quellmar_check_timing", {"checks": [{"type": "period", "id": "p", "signal": "clk", "source": ""}]}, True, None),
    ("quellmar_check_timing", {"checks": [{"type": "period", "id": "", "signal": "clk"}]}, False, None),
    ("quellmar_check_timing", {"checks": [{"type": "period", "id": "x" * 65, "signal": "clk"}]}, False, None),
    ("quellmar_check_timing", {"checks": [{"type": "period", "id": "p", "signal": "clk", "edge": "any"}]}, False, None),
    ("quellmar_check_timing", {"checks": [{"type": "pulse_width", "id": "w", "signal": "clk"}]}, False, None),
    ("quellmar_check_timing", {"checks": [{"type": "pulse_width", "id": "w", "signal": "clk", "level": "low"}]}, True, None),
    ("quellmar_check_timing",
     {"checks": [{"type": "order", "id": "o", "sequence": [{"signal": "a"}]}]}, False, None),
    ("quellmar_check_timing",
     {"checks": [{"type": "quiet_before", "id": "q", "signals": ["a"], "reference": {"signal": "b", "edge": "rising"}}]},
     True, None),
    ("quellmar_check_timing",
     {"checks": [{"type": "quiet_before", "id": "q", "signals": [{"signal": "a"}], "reference": {"signal": "b"}}]},
     False, None),
    ("quellmar_wait", {}, False, None),
    ("quellmar_wait", {"until": "capture_stopped"}, True, None),
    ("quellmar_wait", {"until": "capture_stopped", "timeout_ms": 99}, False, None),
    ("quellmar_wait", {"until": "idle"}, False, None),
    ("quellmar_reorder_waveform_signals", {"source_indices": [1, 2], "target_index": 0, "placement": "before"}, True, None),
    ("quellmar_reorder_waveform_signals", {"source_indices": [1, 1], "target_index": 0, "placement": "before"}, False, None),
    ("quellmar_reorder_waveform_signals", {"source_indices": [], "target_index": 0, "placement": "before"}, False, None),
    ("quellmar_reorder_waveform_signals", {"source_indices": [1], "target_index": 0}, False, None),
    ("quellmar_mcu_read_memory", {"address": "0x20000000"}, True, None),
    ("quellmar_mcu_read_memory", {"address": 536870912, "words": 256}, True, None),
    ("quellmar_mcu_read_memory", {"address": 1.5}, False, None),
    ("quellmar_mcu_read_memory", {"address": 0, "words": 257}, False, None),
    ("quellmar_mcu_read_memory", {"words": 1}, False, None),
    ("quellmar_terminal_status", {"limit": 1001}, False, None),
    ("quellmar_configure_terminal", {}, False, None),
    ("quellmar_configure_terminal", {"port_index": 0}, True, None),
    ("quellmar_configure_terminal", {"baud_rate": 115200}, True, None),
    ("quellmar_configure_terminal", {"port_index": 1, "baud_rate": 9600}, True, None),
    ("quellmar_configure_terminal", {"baud_rate": 299}, False, None),
    ("quellmar_run_terminal_workflow",
     {"steps": [{"type": "send", "text": "status"}, {"type": "delay", "milliseconds": 100},
                {"type": "expect", "text": "ok", "timeout_ms": 300000}]}, True, None),
    ("quellmar_run_terminal_workflow", {"steps": []}, False, None),
    ("quellmar_run_terminal_workflow", {"steps": [{"type": "delay"}]}, False, None),
    ("quellmar_run_terminal_workflow", {"steps": [{"type": "send", "text": "", "newline": False}]}, False, None),
    ("quellmar_run_terminal_workflow", {"steps": [{"type": "send", "text": "x"}], "timeout_ms": 300001}, False, None),
    ("quellmar_run_terminal_macro", {"source": ""}, False, None),
    ("quellmar_run_terminal_macro", {"source": "x" * 65536}, True, None),
    ("quellmar_run_terminal_macro", {"source": "x" * 65537}, False, None),
]


def walk(node, where, problems):
    """Checks the catalogue conventions on every schema node below `node`."""
    if isinstance(node, float):
        problems.append(f"{where}: fractional number {node}")
    elif isinstance(node, list):
        for i, item in enumerate(node):
            walk(item, f"{where}[{i}]", problems)
    elif isinstance(node, dict):
        for key, value in node.items():
            if key not in ALLOWED_KEYWORDS:
                problems.append(f"{where}: keyword {key!r} is not one the catalogue uses")
            if key in ("properties",):
                for name, sub in value.items():
                    walk(sub, f"{where}/properties/{name}", problems)
            elif key in ("enum", "const", "default", "description", "required"):
                if isinstance(value, float):
                    problems.append(f"{where}/{key}: fractional number")
            else:
                walk(value, f"{where}/{key}", problems)
        if node.get("type") == "object" and "properties" in node and node.get("additionalProperties") is not False:
            problems.append(f"{where}: object schema without \"additionalProperties\": false")


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: tool_schemas_check.py <tool_catalogue_dump>")
    dumped = subprocess.run([sys.argv[1], "catalogue"], check=True, capture_output=True, text=True).stdout
    catalogue = json.loads(dumped)
    problems = []
    if len(catalogue) != 42:
        problems.append(f"the catalogue holds {len(catalogue)} tools, not 42")

    schemas = {}
    for descriptor in catalogue:
        name = descriptor.get("name")
        if sorted(descriptor) != ["description", "inputSchema", "name"]:
            problems.append(f"{name}: descriptor members {sorted(descriptor)}")
        schema = descriptor["inputSchema"]
        schemas[name] = schema
        for validator in (Draft202012Validator, Draft7Validator):
            try:
                validator.check_schema(schema)
            except jsonschema.exceptions.SchemaError as error:
                problems.append(f"{name}: not a valid {validator.__name__} schema: {error.message}")
        if schema.get("type") != "object":
            problems.append(f"{name}: root is not \"type\": \"object\"")
        walk(schema, name, problems)

    for tool, arguments, valid, alternatives in JUDGED:
        schema = schemas.get(tool)
        if schema is None:
            problems.append(f"{tool}: not in the catalogue")
            continue
        judged = Draft202012Validator(schema).is_valid(arguments)
        if judged != valid:
            problems.append(f"{tool}: {json.dumps(arguments)[:120]} judged {'valid' if judged else 'invalid'}")
        if alternatives is not None:
            matched = [i + 1 for i, alternative in enumerate(schema["oneOf"])
                       if Draft202012Validator(alternative).is_valid(arguments)]
            if matched != alternatives:
                problems.append(f"{tool}: {json.dumps(arguments)} matches alternatives {matched}, not {alternatives}")

    for problem in problems:
        print("FAIL:", problem)
    if problems:
        sys.exit(1)
    print(f"{len(schemas)} schemas valid; {len(JUDGED)} sample arguments judged as expected")


if __name__ == "__main__":
    main()
