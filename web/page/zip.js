// One zip of many files, made a piece at a time between the page's other
// work, a large file read from its Blob a slice at a time. fflate is the
// page's one library, put in before this script.

// The page gives up the thread after this long.
const kWorkMsPerTurn = 8;
// A large file is read back from its Blob in slices of this size.
const kSliceBytes = 4 << 20;

const nextTurn = () => new Promise((resume) => setTimeout(resume, 0));

// `entries`: {name, bytes} for a file held whole, or {name, blob, size} for
// one held in a Blob. Resolves with the zip as a Blob.
export function makeZip(entries) {
  return new Promise((resolve, reject) => {
    const parts = [];
    const zip = new fflate.Zip((error, data, final) => {
      if (error) reject(error);
      else parts.push(data);
      if (final) resolve(new Blob(parts, {type: 'application/zip'}));
    });
    (async () => {
      let until = performance.now() + kWorkMsPerTurn;
      for (const {name, bytes, blob, size} of entries) {
        const entry = new fflate.ZipDeflate(name, {level: 6});
        // Made on Unix, a plain file that all may read: Info-ZIP would
        // take the names of entries made on MS-DOS for code page 437,
        // whatever their UTF-8 flag says.
        entry.os = 3;
        entry.attrs = 0o100644 * 0x10000;
        zip.add(entry);
        if (!blob) {
          entry.push(bytes, true);
        } else {
          for (let at = 0; at < size; at += kSliceBytes) {
            const piece = new Uint8Array(await blob.slice(at, at + kSliceBytes).arrayBuffer());
            entry.push(piece, at + piece.length >= size);
          }
        }
        if (performance.now() > until) {
          await nextTurn();
          until = performance.now() + kWorkMsPerTurn;
        }
      }
      zip.end();
    })().catch(reject);
  });
}
