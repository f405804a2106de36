// The page's worker: one file at a time, in the order given, through the
// engine. The File is read in the engine's blocks with FileReaderSync, so a
// file of any size stays where it is and the page never waits on it.
'use strict';

const engineReady = createVerslabEngine();
const fileReader = new FileReaderSync();
const kProgressEveryMs = 50;
// The engine's reasons for an empty lyric, by number.
const kEmptyLyric = [null, 'no-marks', 'lyric-events', 'no-words'];
let queue = Promise.resolve();

// The browser frees a block that it read only when the worker's heap is
// next collected, and copying blocks allocates too little to bring that on:
// a 100 MB file would pile up in memory nearly whole. A block transferred
// to a port that nobody holds is freed at once.
const drain = new MessageChannel();
drain.port2.close();

self.onmessage = (event) => {
  const {id, file} = event.data;
  queue = queue.then(() => rip(id, file)).catch((error) => {
    postMessage({id, error: String(error && error.message || error)});
  });
};

// The lyric as it arrives, 128 bytes at a time: a buffer that doubles.
class Collector {
  constructor() {
    this.bytes = new Uint8Array(1024);
    this.size = 0;
  }
  append(block) {
    if (this.size + block.length > this.bytes.length) {
      let room = this.bytes.length * 2;
      while (room < this.size + block.length) room *= 2;
      const grown = new Uint8Array(room);
      grown.set(this.bytes.subarray(0, this.size));
      this.bytes = grown;
    }
    this.bytes.set(block, this.size);
    this.size += block.length;
  }
  take() {
    return this.bytes.slice(0, this.size);
  }
}

async function rip(id, file) {
  const engine = await engineReady;
  const lyric = new Collector();
  let position = 0;
  let lastProgress = 0;
  engine.host = {
    // Reading the first byte is the open: a folder, or a file changed since
    // it was picked, cannot be read; a file deleted since reads as empty.
    open() {
      const want = Math.min(file.size, 1);
      try {
        return fileReader.readAsArrayBuffer(file.slice(0, want)).byteLength === want ? 0 : 1;
      } catch {
        return 1;
      }
    },
    read(into, count) {
      let block;
      try {
        block = fileReader.readAsArrayBuffer(file.slice(position, position + count));
      } catch {
        return -1;
      }
      const size = block.byteLength;
      engine.HEAPU8.set(new Uint8Array(block), into);
      drain.port1.postMessage(null, [block]);
      position += size;
      const now = performance.now();
      if (now - lastProgress >= kProgressEveryMs) {
        lastProgress = now;
        postMessage({id, progress: position});
      }
      return size;
    },
    write(block) {
      lyric.append(block);
    },
  };
  const status = engine.ccall('VerslabRun', 'number', ['string', 'number'], [file.name, file.size]);
  const namePointer = engine._VerslabLyricName();
  const result = {
    lyricName: namePointer === 0 ? null : engine.UTF8ToString(namePointer),
    status,
    report: engine.UTF8ToString(engine._VerslabReport()),
    lyric: lyric.take(),
    console: engine.UTF8ToString(engine._VerslabConsole()),
    emptyLyric: kEmptyLyric[engine._VerslabEmptyLyric()],
  };
  engine.host = null;
  postMessage({id, progress: position, result}, [result.lyric.buffer]);
}
