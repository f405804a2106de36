// The worker's client: each file goes to the worker, which makes one engine
// call on it, and comes back as one result. The worker is started on the
// first file, from a Blob: a page opened from file:// may not start one
// from a file of its own.

// Files handed to the worker ahead of its answers: enough to keep it busy,
// few enough that handing them over never holds the page up.
const kFilesInFlight = 64;
const kSendMsPerTask = 4;

export class EngineClient {
  // `workerSource()`: the worker's script, read when the worker starts;
  // `onFault(message)`: the worker itself stopped, and every file given to
  // it failed.
  constructor(workerSource, onFault) {
    this.workerSource = workerSource;
    this.onFault = onFault;
    this.worker = null;
    this.nextJob = 1;
    this.jobs = new Map();
    this.toSend = [];
    this.sentAt = 0;
    this.sendAsked = false;
    // The names of the encodings the engine reads words in, once it has
    // started.
    this.encodings = [];
  }

  // A job for `file`: `job.promise` resolves with the engine's result, and
  // `onProgress(bytes)` hears how far it has read; the words are read in
  // `encoding`, or in the one detected where it is undefined. A job
  // cancelled before it is sent is never sent.
  rip(file, onProgress, encoding) {
    if (!(file instanceof Blob) || typeof file.name !== 'string') {
      return {promise: Promise.reject(new TypeError('verslabRip needs a File'))};
    }
    if (!this.worker) this.start();
    const job = {id: this.nextJob++, file, onProgress, encoding, cancelled: false};
    job.promise = new Promise((resolve, reject) => Object.assign(job, {resolve, reject}));
    this.toSend.push(job);
    this.askToSend();
    return job;
  }

  start() {
    this.worker = new Worker(URL.createObjectURL(new Blob([this.workerSource()], {type: 'text/javascript'})));
    this.worker.onmessage = ({data}) => {
      if (data.encodings) {
        this.encodings = data.encodings;
        return;
      }
      const job = this.jobs.get(data.id);
      if (!job) return;
      if (data.progress !== undefined && job.onProgress) job.onProgress(data.progress);
      if (data.result) {
        this.jobs.delete(data.id);
        job.resolve(data.result);
      } else if (data.error !== undefined) {
        this.jobs.delete(data.id);
        job.reject(new Error(data.error));
      }
      this.askToSend();
    };
    this.worker.onerror = (event) => {
      event.preventDefault();
      const error = new Error(`The page's worker stopped: ${event.message || 'no reason given'}`);
      for (const job of [...this.jobs.values(), ...this.toSend.splice(this.sentAt)]) job.reject(error);
      this.jobs.clear();
      this.toSend.length = this.sentAt = 0;
      this.worker.terminate();
      this.worker = null;
      this.onFault(error.message);
    };
  }

  // Handing a picked file over costs the page a fraction of a millisecond
  // (the browser looks the file up), so it is done a few milliseconds at a
  // time, in tasks of its own.
  askToSend() {
    if (this.sendAsked) return;
    this.sendAsked = true;
    setTimeout(() => this.sendSome(), 0);
  }
  sendSome() {
    this.sendAsked = false;
    const until = performance.now() + kSendMsPerTask;
    while (this.sentAt < this.toSend.length && this.jobs.size < kFilesInFlight && performance.now() < until) {
      const job = this.toSend[this.sentAt++];
      if (job.cancelled) continue;
      this.jobs.set(job.id, job);
      this.worker.postMessage({id: job.id, file: job.file, encoding: job.encoding});
    }
    if (this.sentAt === this.toSend.length) this.toSend.length = this.sentAt = 0;
    else if (this.jobs.size < kFilesInFlight) this.askToSend();
  }
}
