// The one serial writer of the workspace: deferred and immediate saves, confirmed saves,
// storage actions behind pending writes, and the automatic backup once the saver is idle.
import client from "../api/storage.js";
import { errorText } from "../model/errors.js";

const DEFER_MS = 450;
const IDLE_MS = 2000;

export class WorkspaceSaver {
  constructor({ call, notify, pendingBackup = false, status = () => {}, uploads = client }) {
    this.status = status;
    this.wanted = null;
    this.delay = null;
    this.draft = null;
    this.tail = Promise.resolve();
    this.revision = 0;
    this.queued = null;
    this.writing = 0;
    this.latest = null;
    this.pendingBackup = pendingBackup;
    this.timer = null;
    this.call = call;
    this.notify = notify;
    this.uploads = uploads;
  }

  stopIdle() {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
  }

  setIdle() {
    this.stopIdle();
    this.timer = setTimeout(() => {
      this.timer = null;
      this.flush().catch(() => {});
    }, IDLE_MS);
  }

  enqueue(job) {
    const run = this.tail.then(job);
    this.tail = run.then(
      () => {},
      () => {},
    );
    return run;
  }

  async write(workspace) {
    try {
      await this.call({ type: "save", workspace });
    } catch (error) {
      if (workspace === this.wanted) this.status("retry");
      throw error;
    }
    if (workspace === this.wanted) {
      this.uploads.pruneUploads(workspace);
      this.wanted = null;
      this.status("saved");
    }
    if (workspace === this.latest) this.latest = null;
    this.pendingBackup = true;
    this.notify("");
  }

  defer(workspace) {
    this.uploads.markUploads(workspace);
    this.revision += 1;
    this.wanted = workspace;
    this.draft = workspace;
    this.stopIdle();
    this.status("saving");
    if (this.delay !== null) clearTimeout(this.delay);
    this.delay = setTimeout(() => {
      this.delay = null;
      this.drain();
    }, DEFER_MS);
  }

  drain() {
    if (this.draft) return this.save(this.draft);
    return undefined;
  }

  save(workspace) {
    if (this.delay !== null) clearTimeout(this.delay);
    this.delay = null;
    this.draft = null;
    this.uploads.markUploads(workspace);
    this.wanted = workspace;
    this.status("saving");
    this.revision += 1;
    this.stopIdle();
    // Of several saves made while one write runs, only the newest is written next.
    if (this.queued) {
      this.queued.workspace = workspace;
      return this.queued.done;
    }
    const job = { workspace, done: null };
    if (this.writing > 0) this.queued = job;
    this.writing += 1;
    job.done = this.enqueue(async () => {
      if (this.queued === job) this.queued = null;
      this.latest = job.workspace;
      this.stopIdle();
      try {
        await this.write(job.workspace);
      } catch (error) {
        this.notify("Не удалось сохранить изменения. " + errorText(error));
        return;
      } finally {
        this.writing -= 1;
      }
      if (!this.latest && !this.draft) this.setIdle();
    });
    return job.done;
  }

  confirmed(workspace) {
    this.drain();
    this.queued = null;
    this.revision += 1;
    return this.enqueue(async () => {
      await this.finalize();
      await this.write(workspace);
      this.setIdle();
    });
  }

  async finalize() {
    this.stopIdle();
    if (this.latest) {
      try {
        await this.write(this.latest);
      } catch (error) {
        this.notify("Изменения не сохранены. " + errorText(error));
        throw error;
      }
    }
    if (this.pendingBackup) {
      try {
        await this.call({ type: "backup", kind: "auto" });
        this.pendingBackup = false;
        this.notify("");
      } catch (error) {
        this.notify("База сохранена, но не удалось обновить резервную копию. " + errorText(error));
      }
    }
  }

  flush() {
    this.drain();
    this.queued = null;
    return this.enqueue(() => this.finalize());
  }

  async flushOnClose() {
    let revision;
    do {
      revision = this.revision;
      await this.flush();
    } while (revision !== this.revision);
  }

  action(request) {
    this.drain();
    this.queued = null;
    this.revision += 1;
    return this.enqueue(async () => {
      await this.finalize();
      const reply = await this.call(request);
      if (request?.type === "switch" || request?.type === "restore") {
        this.uploads.clearUploads();
        this.pendingBackup = true;
        await this.finalize();
      }
      return reply;
    });
  }
}

const DIARY_GUARDED = new Set(["restore", "switch", "protect", "changePassword", "disableEncryption"]);
export const DIARY_FIRST = "Сначала сохраните черновик в дневнике.";

// The data panel's request function: storage changes wait while a page (the diary) holds
// unwritten data. `holds` are the pages' records (pageHooks.js).
export function guardedCall(saver, holds) {
  return (request) => {
    if (DIARY_GUARDED.has(request?.type) && (holds.any("writing") || holds.any("draft")))
      return Promise.reject(new Error(DIARY_FIRST));
    return saver.action(request);
  };
}

// Everything pending written, then no diary data left unwritten.
export async function flushBeforeExit(saver, holds) {
  await saver.flushOnClose();
  if (holds.any("writing") || holds.any("draft")) throw new Error(DIARY_FIRST);
}
