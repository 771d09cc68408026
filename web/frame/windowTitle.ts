import { productName } from '../shell/appInfo';

/** The roster's title as the frame shows it; an empty title reads "Untitled Roster". */
export function rosterTitleLabel(rosterTitle: string): string {
  return rosterTitle === '' ? 'Untitled Roster' : rosterTitle;
}

export function windowTitle(rosterTitle: string, dirty: boolean): string {
  return `${dirty ? '*' : ''}${rosterTitleLabel(rosterTitle)} - ${productName}`;
}
