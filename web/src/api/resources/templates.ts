// The template catalogue and starting a chat from a template.
import { detectProfession, templateForProfession } from '../presets';
import { bindService, enc, fetchProjects, fetchTemplateLists, idOf, post } from './request';
import { toTaskTemplates, toTeamTemplates } from '../mappers';
import type { ServiceSession } from '../records/sessions';
import type { Template, TemplateStartOptions, TemplateStartResult } from '../records/templates';

export const templatesApi = {
  async listTemplates(base: string): Promise<Template[]> {
    const lists = await fetchTemplateLists(base);
    return [
      ...toTaskTemplates(lists.task),
      ...toTeamTemplates(lists.collaboration, 'Collaboration', 120),
      ...toTeamTemplates(lists.approval, 'Approval', 30),
    ];
  },

  async useTemplate(
    base: string,
    templateId: string,
    options: TemplateStartOptions = {},
  ): Promise<TemplateStartResult> {
    // Its requests go one after another: all of them for the account of the press.
    const to = bindService(base);
    const projects = await fetchProjects(to);
    const projectId = options.projectId || projects[0]?.id;
    if (!projectId) throw new Error('PROJECT_REQUIRED_FOR_TEMPLATE');
    const project = projects.find((candidate) => candidate.id === projectId);
    const session = await post<ServiceSession>(to, '/workspace/sessions', {
      projectId,
      title: options.title || 'Template session',
      templateId,
      sessionMode: 'CHAT',
    });
    const sessionId = idOf(session);
    const lists = await fetchTemplateLists(to);
    const applyPath = `/workspace/sessions/${enc(sessionId)}`;
    if (lists.collaboration.some((t) => t.id === templateId)) {
      await post(to, `${applyPath}/collaboration-template/apply`, { templateId, replaceExisting: true });
      return { sessionId, projectId };
    }
    if (lists.approval.some((t) => t.id === templateId)) {
      await post(to, `${applyPath}/approval-strategy-template/apply`, { templateId });
      return { sessionId, projectId };
    }
    const template = lists.task.find((t) => t.id === templateId);
    if (template) {
      const profession = project ? detectProfession(project) : undefined;
      try {
        await post(to, `${applyPath}/collaboration-template/apply`, {
          templateId: templateForProfession(profession),
          replaceExisting: true,
        });
      } catch {
        // The profession's workflow is a best effort; the task starts anyway.
      }
      const task = await post(to, '/workspace/tasks', {
        sessionId,
        title: options.title || template.name || 'Template task',
        taskType: template.defaultTaskType || 'CUSTOM',
        inputText: options.inputText || template.description || template.name || 'Run this template',
        mode: template.defaultMode || 'QUALITY',
        templateId,
        templateInputs: options.templateInputs ?? {},
        memoryPolicy: { useSessionMemory: true, useProjectMemory: true, maxProjectMemoryItems: 6 },
      });
      return { sessionId, projectId, taskId: idOf(task) };
    }
    return { sessionId, projectId };
  },
};
