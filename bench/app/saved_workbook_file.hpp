#pragma once
// The saved workbook of the start-up and close benchmarks: the mixed
// workload's first 100,000 cells, with the structure the first refresh puts
// in place (so that opening it writes nothing), under a private
// XDG_DATA_HOME named after `prefix`.

#include "app/zellix_app.hpp"
#include "bench/doc/document_writes.hpp"
#include "doc/sheet_cells.hpp"
#include "doc/sheet_list.hpp"
#include "doc/workbook_file.hpp"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace zellix {

// Writes the workbook file; false when the anchor workloads are missing.
inline bool prepare_saved_workbook_file(const std::string& prefix)
{
    const char* folder = std::getenv("ZELLIX_ANCHOR_WORKLOADS");
    if (folder == nullptr) {
        return false;
    }
    std::ifstream in(std::string(folder) + "/hf-mixed-100000.tsv");
    if (!in) {
        return false;
    }
    std::string base = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (::mkdtemp(base.data()) == nullptr) {
        return false;
    }
    ::setenv("XDG_DATA_HOME", base.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", base.c_str(), 1);
    automerge::Document doc;
    {
        auto tx = *doc.transaction();
        const std::uint64_t sheet = bench::written(doc_append_sheet_named(tx, "Sheet1"));
        const automerge::ObjId cells = *doc_cells_map(tx, sheet);
        std::string line;
        for (int n = 0; n < 100000 && std::getline(in, line); ++n) {
            const std::size_t tab1 = line.find('\t');
            const std::size_t tab2 = line.find('\t', tab1 + 1);
            bench::written(set_cell_raw_in(tx, cells, static_cast<std::uint32_t>(std::stoul(line.substr(0, tab1))),
                            static_cast<std::uint32_t>(std::stoul(line.substr(tab1 + 1, tab2 - tab1 - 1))),
                            line.substr(tab2 + 1)));
        }
        tx.commit();
    }
    // The structure the first refresh puts in place, so that opening the
    // file writes nothing.
    ZellixApp app;
    app.persistence.workbook_open = true;
    refresh_after_change(app, doc);
    const std::filesystem::path path = *workbook_store_path();
    std::filesystem::create_directories(path.parent_path());
    const std::vector<std::uint8_t> bytes = doc.save();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return true;
}

} // namespace zellix
