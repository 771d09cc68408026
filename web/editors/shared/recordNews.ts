// What a listener hears when a record is added or moved: the list shows it, while the focus stays
// on the button or the row that did it, so nothing else would say it.

import { announcements } from '../../shell/announcements.svelte';

export function announceAdded(record: string): void {
  announcements.say(`${record} added.`);
}

export function announceMoved(record: string, place: string): void {
  announcements.say(`${record} moved to ${place}.`);
}
