// The page side of a bug report (app/PageReport.cpp): the last 1 MB of what the program wrote to
// standard error, which the console shows too, kept for the report's log.
(function () {
  const MAX_BYTES = 1 << 20;
  const kept = [];
  let size = 0, first = 0;
  const printErr = Module.printErr || console.warn.bind(console);
  Module.printErr = function (line) {
    line = String(line);
    kept.push(line);
    size += line.length + 1;
    while (size > MAX_BYTES && first < kept.length - 1) size -= kept[first++].length + 1;
    if (first > 4096) {
      kept.splice(0, first);
      first = 0;
    }
    printErr(line);
  };
  Module.tamagoLogText = function () {
    const lines = kept.slice(first);
    return lines.length ? lines.join('\n') + '\n' : '';
  };
})();
