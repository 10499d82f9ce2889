// Every fixed text of the client, by area. To add an area: write texts/<area>.ts exporting its
// table(s) and re-export it here; views import from '../store' (or '../store/texts').
export * from './common';
export * from './login';
export * from './chat';
export * from './drop';
export * from './shell';
export * from './drawers';
export * from './groupInfo';
export * from './me';
export * from './team';
export * from './member';
export * from './templates';
export * from './workflow';
export * from './composer';
export * from './companyGoals';
export * from './connectors';
export * from './messageMenu';
export * from './taskAudit';
export * from './approvals';
export * from './schedules';
export * from './discover';
export * from './recap';
