import {
  RECENT_STORAGE_KEY,
  parseRecentList,
  serializeRecentList,
  withRecent,
  withoutRecent,
  type RecentProject
} from './recentList';
import { readStored, writeStored } from '../shell/storage';

/** The launch page's recent projects, newest first; kept in local storage. */
export class RecentProjects {
  items = $state<RecentProject[]>(parseRecentList(readStored(RECENT_STORAGE_KEY)));

  add(path: string, name: string): void {
    this.items = withRecent(this.items, path, name);
    this.store();
  }

  remove(path: string): void {
    this.items = withoutRecent(this.items, path);
    this.store();
  }

  private store(): void {
    // A refused write keeps the list in memory as changed; it is tried again with the next change.
    writeStored(RECENT_STORAGE_KEY, serializeRecentList(this.items));
  }
}

export const recentProjects = new RecentProjects();
