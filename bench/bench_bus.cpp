// One register read (0x3E of the QVM3650 on the evaluation board) through the bus library's
// COM objects, against a raw loop that sends the same port operations into the simulated port.
#include <ZunarCom/ZunarCom.h>
#include <com/com.h>
#include <com/ptr.h>
#include <hwsim/hwsim.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Measures what the COM layer adds to one register read. The COM objects are created once, on
// first use, and one traced read yields the list of port writes and status reads behind it. The
// two raw benchmarks replay that list, so their times can be set against the COM read operation
// for operation. Recording comes before the timed loops, which run with the trace off.
constexpr BYTE kChip = 0x5C;
constexpr BYTE kRegister = 0x3E;

struct Tree {
    com::Ptr<_ZunarComPort> root;
    com::Ptr<_SMBusProtocall> master;
};

Tree& TheTree() {
    static Tree tree = [] {
        Tree t;
        if (FAILED(CoInitialize(nullptr)) || FAILED(CoCreateInstance(CLSID_ZunarComPort, nullptr, CLSCTX_INPROC_SERVER,
                                                                     IID__ZunarComPort, t.root.putVoid()))) {
            std::fprintf(stderr, "bench_bus: cannot create ZunarComPort (is the server registered?)\n");
            std::exit(1);
        }
        // This pointer gives up its reference when the lambda ends. The root and master references
        // live on in the static Tree, so later calls reuse the same objects.
        com::Ptr<_PrinterPort> printer;
        t.root->get_PrinterPort(printer.put());
        printer->put_PortAddressIndex(0);
        printer->get_SMBusProtocall(t.master.put());
        t.master->put_DataInverted(VARIANT_TRUE);
        t.master->put_BitsToStayHigh(0);
        return t;
    }();
    return tree;
}

hwsim::Port& Port() { return hwsim::machine().port(0); }

// The port operations of one read, taken from the port's trace.
struct Operation {
    bool write;
    BYTE value;
};

// Runs one read through COM with the trace on and keeps its data writes and status reads in their
// order. A value other than 0x41 ends the program, since the list of a failed read would be no
// basis for comparison. Status reads are stored with value 0, which the replay loops do not use.
std::vector<Operation> RecordRead() {
    Tree& t = TheTree();
    Port().setTraceEnabled(true);
    Port().clearTrace();
    BYTE value = 0;
    t.master->PortRead(kChip, kRegister, &value);
    if (value != 0x41) {
        std::fprintf(stderr, "bench_bus: read 0x%02X instead of 0x41\n", value);
        std::exit(1);
    }
    std::vector<Operation> ops;
    for (const auto& e : Port().trace().entries) {
        if (e.kind == hwsim::TraceEntry::Kind::DataWrite) ops.push_back({true, e.value});
        if (e.kind == hwsim::TraceEntry::Kind::StatusRead) ops.push_back({false, 0});
    }
    Port().setTraceEnabled(false);
    return ops;
}

void Prepare() {
    hwsim::machine().setRealTime(false);
    Port().setTraceEnabled(false);
}

void BM_PortReadThroughCom(benchmark::State& state) {
    Tree& t = TheTree();
    const size_t operations = RecordRead().size();
    Prepare();
    for (auto _ : state) {
        BYTE value = 0;
        t.master->PortRead(kChip, kRegister, &value);
        benchmark::DoNotOptimize(value);
    }
    state.counters["port_ops"] = static_cast<double>(operations);
}

// The replay is blind: no value read changes what is written next. XOR folds the values read into
// one byte, and passing that to DoNotOptimize keeps the compiler from treating them as unused.
void BM_RawPortOperations(benchmark::State& state) {
    const std::vector<Operation> ops = RecordRead();
    Prepare();
    hwsim::Port& port = Port();
    for (auto _ : state) {
        BYTE status = 0;
        for (const Operation& op : ops) {
            if (op.write)
                port.out(0, op.value);
            else
                status ^= port.in(1);
        }
        benchmark::DoNotOptimize(status);
    }
    state.counters["port_ops"] = static_cast<double>(ops.size());
}

// The same operations by I/O address through the machine, as the kit hands them on.
void BM_RawMachineOperations(benchmark::State& state) {
    const std::vector<Operation> ops = RecordRead();
    Prepare();
    hwsim::Machine& machine = hwsim::machine();
    // Data is at the base address and status one above it, so a base of 0x378 would give writes to
    // 0x378 and reads from 0x379.
    const uint32_t base = Port().base();
    for (auto _ : state) {
        BYTE status = 0;
        for (const Operation& op : ops) {
            if (op.write)
                machine.out(base, op.value);
            else
                status ^= machine.in(base + 1);
        }
        benchmark::DoNotOptimize(status);
    }
    state.counters["port_ops"] = static_cast<double>(ops.size());
}

BENCHMARK(BM_PortReadThroughCom)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_RawPortOperations)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_RawMachineOperations)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
